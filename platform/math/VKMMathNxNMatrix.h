#pragma once

#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/math/VKMMathMxNMatrix.h"

/// A square matrix, zero at first. The conventions are those of `VKMMathMxNMatrix`.
class VKM_EXPORT VKMMathNxNMatrix : public VKMMathMxNMatrix {
public:
  VKMMathNxNMatrix() = default;
  explicit VKMMathNxNMatrix(int size) : VKMMathMxNMatrix(size, size) {}

  /// Copies `size * size` entries, row by row.
  VKMMathNxNMatrix(int size, const double* entries) : VKMMathMxNMatrix(size, size, entries) {}

  explicit VKMMathNxNMatrix(const VKMMath3x3Matrix& matrix);

  /// The leading three rows and columns.
  VKMMath3x3Matrix To3x3() const;

  /// Exactly 0 for an exactly singular matrix.
  double Determinant() const;

  /// There is no rank threshold: callers judge the result. Only an exactly singular matrix, or one
  /// whose inverse is not finite, fails, and `inverse` is then filled with `VKMMathInfinite`.
  int Inverse(VKMMathNxNMatrix& inverse) const;

private:
  /// A decomposition that writes through the base class can leave another shape, which raises.
  int SquareSize() const;
};
