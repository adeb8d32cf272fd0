#pragma once

#include "platform/math/VKMMathNxNMatrix.h"

/// A matrix that is always exactly symmetric, zero at first. The conventions are those of
/// `VKMMathMxNMatrix`, and it can be passed wherever a constant one is expected.
class VKM_EXPORT VKMMathNxNFullSymMatrix {
public:
  VKMMathNxNFullSymMatrix() = default;
  explicit VKMMathNxNFullSymMatrix(int size) : _full(size) {}

  /// From the lower triangle, packed row by row: (1,1), (2,1), (2,2), (3,1) and so on.
  VKMMathNxNFullSymMatrix(int size, const double* packed);

  /// From the lower triangle of a square matrix, such as a product that is symmetric but for
  /// rounding.
  explicit VKMMathNxNFullSymMatrix(const VKMMathMxNMatrix& matrix);

  operator const VKMMathNxNMatrix&() const { return _full; }

  int GetSize() const { return _full.GetRowCount(); }
  double GetCoef(int row, int column) const { return _full.GetCoef(row, column); }

  /// Sets the mirrored entry too.
  void SetCoef(int row, int column, double value) {
    _full.SetCoef(row, column, value);
    _full.SetCoef(column, row, value);
  }

  [[nodiscard]] VKMMathMxNMatrix Multiply(const VKMMathMxNMatrix& right) const {
    return _full.Multiply(right);
  }
  void Multiply(const double* vector, double* result) const { _full.Multiply(vector, result); }
  double SchurNorm() const { return _full.SchurNorm(); }
  double Determinant() const { return _full.Determinant(); }
  int SVD(VKMMathMxNMatrix& left, VKMMathMxNMatrix& values, VKMMathMxNMatrix& right) const {
    return _full.SVD(left, values, right);
  }

  /// As `VKMMathNxNMatrix::Inverse`. The matrix may be indefinite.
  int Inverse(VKMMathNxNFullSymMatrix& inverse) const;

  /// The same, but it also fails on a pivot that is not positive.
  int InverseCholesky(VKMMathNxNFullSymMatrix& inverse) const;

  /// Writes the eigenvalues, descending, and a full orthonormal set of eigenvectors, in columns and
  /// with determinant 1, to working precision. A zero row gives exactly its coordinate axis. On
  /// failure the values are zero and the vectors the identity.
  int EvalEigenVal(VKMMathNxNMatrix& vectors, double* values) const;

private:
  VKMMathNxNMatrix _full;
};
