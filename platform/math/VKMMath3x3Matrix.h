#pragma once

#include "platform/math/VKMMathVector.h"

/// A 3x3 matrix, the identity by default. Rows and columns count from 1, and are not checked.
class VKM_EXPORT VKMMath3x3Matrix {
public:
  constexpr VKMMath3x3Matrix() : VKMMath3x3Matrix(1.0) {}

  /// `scale` times the identity: start a sum from `VKMMath3x3Matrix(0)`.
  constexpr explicit VKMMath3x3Matrix(double scale)
      : _rows{{{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}}} {}

  static constexpr VKMMath3x3Matrix FromRows(const VKMMathVector& first,
                                             const VKMMathVector& second,
                                             const VKMMathVector& third) {
    VKMMath3x3Matrix matrix;
    matrix._rows[0] = first;
    matrix._rows[1] = second;
    matrix._rows[2] = third;
    return matrix;
  }
  static constexpr VKMMath3x3Matrix FromColumns(const VKMMathVector& first,
                                                const VKMMathVector& second,
                                                const VKMMathVector& third) {
    return FromRows({first.x, second.x, third.x}, {first.y, second.y, third.y},
                    {first.z, second.z, third.z});
  }

  /// `column` times the transpose of `row`.
  static constexpr VKMMath3x3Matrix OuterProduct(const VKMMathVector& column,
                                                 const VKMMathVector& row) {
    return FromRows(column.x * row, column.y * row, column.z * row);
  }

  /// Right-handed about an axis of any length, in radians. A zero axis gives the identity.
  static VKMMath3x3Matrix Rotation(double angle, const VKMMathVector& axis);

  constexpr double GetCoef(int row, int column) const { return _rows[row - 1][column - 1]; }
  constexpr void SetCoef(int row, int column, double value) { _rows[row - 1][column - 1] = value; }
  constexpr const VKMMathVector& GetRow(int row) const { return _rows[row - 1]; }
  constexpr VKMMathVector GetColumn(int column) const {
    return {GetCoef(1, column), GetCoef(2, column), GetCoef(3, column)};
  }

  [[nodiscard]] constexpr VKMMath3x3Matrix Transposed() const {
    return FromColumns(_rows[0], _rows[1], _rows[2]);
  }
  constexpr double Trace() const { return _rows[0].x + _rows[1].y + _rows[2].z; }
  constexpr double Determinant() const { return TripleProduct(_rows[0], _rows[1], _rows[2]); }
  bool IsFinite() const {
    return _rows[0].IsFinite() && _rows[1].IsFinite() && _rows[2].IsFinite();
  }

  /// True for a rotation or a reflection, within 1e-9.
  bool IsIsometry() const;

  /// Answers 0 on success. There is no rank threshold: only an exactly singular matrix, or one
  /// whose inverse is not finite, fails, and `inverse` is then filled with `VKMMathInfinite`.
  int Inverse(VKMMath3x3Matrix& inverse) const;

  /// For a symmetric matrix (the lower triangle is read): descending eigenvalues and a
  /// right-handed orthonormal set of eigenvectors, for repeated values too. A zero row gives
  /// exactly its coordinate axis. `count` is 3, or 0 when the matrix is not finite: the values
  /// are then zero and the vectors the world axes.
  void EigenVectors(int& count, double values[3], VKMMathVector vectors[3]) const;

  constexpr VKMMathVector operator*(const VKMMathVector& v) const {
    return {Dot(_rows[0], v), Dot(_rows[1], v), Dot(_rows[2], v)};
  }
  constexpr VKMMath3x3Matrix operator*(const VKMMath3x3Matrix& m) const {
    return FromColumns(*this * m.GetColumn(1), *this * m.GetColumn(2), *this * m.GetColumn(3));
  }
  constexpr VKMMath3x3Matrix operator*(double factor) const {
    return FromRows(_rows[0] * factor, _rows[1] * factor, _rows[2] * factor);
  }
  friend constexpr VKMMath3x3Matrix operator*(double factor, const VKMMath3x3Matrix& m) {
    return m * factor;
  }
  constexpr VKMMath3x3Matrix operator+(const VKMMath3x3Matrix& m) const {
    return FromRows(_rows[0] + m._rows[0], _rows[1] + m._rows[1], _rows[2] + m._rows[2]);
  }
  constexpr VKMMath3x3Matrix operator-(const VKMMath3x3Matrix& m) const { return *this + m * -1.0; }
  constexpr VKMMath3x3Matrix& operator+=(const VKMMath3x3Matrix& m) { return *this = *this + m; }
  constexpr VKMMath3x3Matrix& operator-=(const VKMMath3x3Matrix& m) { return *this = *this - m; }
  constexpr VKMMath3x3Matrix& operator*=(double factor) { return *this = *this * factor; }
  constexpr bool operator==(const VKMMath3x3Matrix&) const = default;

private:
  std::array<VKMMathVector, 3> _rows;
};
