#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathVector2D.h"

/// A 2x2 matrix, the identity by default. Rows and columns count from 1, and are not checked.
class VKM_EXPORT VKMMath2x2Matrix {
public:
  constexpr VKMMath2x2Matrix() = default;

  /// Row by row.
  constexpr VKMMath2x2Matrix(double a11, double a12, double a21, double a22)
      : _rows{{a11, a12}, {a21, a22}} {}

  constexpr double GetCoef(int row, int column) const { return _rows[row - 1][column - 1]; }
  constexpr void SetCoef(int row, int column, double value) { _rows[row - 1][column - 1] = value; }

  [[nodiscard]] constexpr VKMMath2x2Matrix Transposed() const {
    return {_rows[0].x, _rows[1].x, _rows[0].y, _rows[1].y};
  }
  constexpr double Determinant() const { return Cross(_rows[0], _rows[1]); }

  /// As `VKMMath3x3Matrix::Inverse`: 0 on success.
  int Inverse(VKMMath2x2Matrix& inverse) const;

  constexpr VKMMathVector2D operator*(const VKMMathVector2D& v) const {
    return {Dot(_rows[0], v), Dot(_rows[1], v)};
  }

private:
  VKMMathVector2D _rows[2] = {{1, 0}, {0, 1}};
};
