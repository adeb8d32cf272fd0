/*
 * Keeps a matrix row by row in one vector and builds the operations on it. `GetCoef` and `SetCoef`
 * go through `Offset`, which checks indices counted from 1 and turns them into a position.
 * Products, transposes and decompositions are built in separate objects, so an output can be the
 * matrix itself.
 */
#include "platform/math/VKMMathMxNMatrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/base/VKMError.h"
#include "platform/math/internal/DenseAlgebra.h"

namespace {

void RequireSizes(bool areFit) {
  if (!areFit) VKMError::Throw(VKMMathInputError("The matrix sizes do not fit the operation"));
}

}  // namespace

VKMMathMxNMatrix::VKMMathMxNMatrix(int rows, int columns) : _rows(rows), _columns(columns) {
  // Has to precede the resize, where a negative count would convert to a huge size.
  RequireSizes(rows >= 0 && columns >= 0);
  _entries.resize(static_cast<std::size_t>(rows) * columns);
}

VKMMathMxNMatrix::VKMMathMxNMatrix(int rows, int columns, const double* entries)
    : VKMMathMxNMatrix(rows, columns) {
  std::copy_n(entries, _entries.size(), _entries.begin());
}

std::size_t VKMMathMxNMatrix::Offset(int row, int column) const {
  vkm::CheckIndex(row, _rows);
  vkm::CheckIndex(column, _columns);
  // With 3 columns, (2, 1) is at 1 * 3 + 0 = 3. Without the column check, (1, 4) would silently
  // reach the same entry.
  return static_cast<std::size_t>(row - 1) * _columns + (column - 1);
}

VKMMathMxNMatrix VKMMathMxNMatrix::Transposed() const {
  VKMMathMxNMatrix transposed(_columns, _rows);
  for (int row = 1; row <= _rows; ++row) {
    for (int column = 1; column <= _columns; ++column) {
      transposed.SetCoef(column, row, GetCoef(row, column));
    }
  }
  return transposed;
}

VKMMathMxNMatrix VKMMathMxNMatrix::Multiply(const VKMMathMxNMatrix& right) const {
  RequireSizes(_columns == right._rows);
  VKMMathMxNMatrix product(_rows, right._columns);
  for (int row = 1; row <= _rows; ++row) {
    for (int column = 1; column <= right._columns; ++column) {
      double sum = 0;
      for (int k = 1; k <= _columns; ++k) sum += GetCoef(row, k) * right.GetCoef(k, column);
      product.SetCoef(row, column, sum);
    }
  }
  return product;
}

void VKMMathMxNMatrix::Multiply(const double* vector, double* result) const {
  // The vector becomes a matrix of one column. The product is finished before the copy, so
  // `result` may be the same array as `vector`.
  std::ranges::copy(Multiply(VKMMathMxNMatrix(_columns, 1, vector))._entries, result);
}

VKMMathMxNMatrix VKMMathMxNMatrix::Substract(const VKMMathMxNMatrix& other) const {
  RequireSizes(_rows == other._rows && _columns == other._columns);
  VKMMathMxNMatrix difference = *this;
  for (std::size_t i = 0; i < _entries.size(); ++i) difference._entries[i] -= other._entries[i];
  return difference;
}

double VKMMathMxNMatrix::SchurNorm() const {
  // The start value 0.0 makes the sum a double; an integer 0 would truncate it at each step.
  return std::sqrt(std::inner_product(_entries.begin(), _entries.end(), _entries.begin(), 0.0));
}

int VKMMathMxNMatrix::SVD(VKMMathMxNMatrix& left, VKMMathMxNMatrix& values,
                          VKMMathMxNMatrix& right) const {
  // A 2 x 3 matrix takes a 2 x 2 `left`, a 3 x 3 `right` and 2 singular values. The outputs are
  // assigned only after success.
  VKMMathMxNMatrix leftVectors(_rows, _rows);
  VKMMathMxNMatrix rightVectors(_columns, _columns);
  const int count = std::min(_rows, _columns);
  std::vector<double> diagonal(count);
  const bool done =
      vkm::dense::DecomposeSingular(_rows, _columns, _entries.data(), leftVectors._entries.data(),
                                    diagonal.data(), rightVectors._entries.data());
  if (done) {
    values = VKMMathMxNMatrix(_rows, _columns);
    for (int i = 1; i <= count; ++i) values.SetCoef(i, i, diagonal[i - 1]);
    left = std::move(leftVectors);
    right = std::move(rightVectors);
  }
  return vkm::dense::Diagnostic(done);
}
