/*
 * Converts to and from 3x3 matrices, and computes determinants and inverses by passing the entries
 * to the dense routines once `SquareSize` has confirmed the shape.
 */
#include "platform/math/VKMMathNxNMatrix.h"

#include "platform/base/VKMError.h"
#include "platform/math/internal/DenseAlgebra.h"

VKMMathNxNMatrix::VKMMathNxNMatrix(const VKMMath3x3Matrix& matrix) : VKMMathNxNMatrix(3) {
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) SetCoef(row, column, matrix.GetCoef(row, column));
  }
}

VKMMath3x3Matrix VKMMathNxNMatrix::To3x3() const {
  // Fewer than three rows or columns raise the index error; entries beyond the third are dropped.
  const auto row = [this](int i) {
    return VKMMathVector(GetCoef(i, 1), GetCoef(i, 2), GetCoef(i, 3));
  };
  return VKMMath3x3Matrix::FromRows(row(1), row(2), row(3));
}

int VKMMathNxNMatrix::SquareSize() const {
  // An `SVD` of a 2 x 3 matrix that writes its `values` here, for instance, leaves this one 2 x 3.
  if (GetRowCount() != GetColumnCount()) {
    VKMError::Throw(VKMMathInputError("The matrix is not square"));
  }
  return GetRowCount();
}

double VKMMathNxNMatrix::Determinant() const {
  return vkm::dense::Determinant(SquareSize(), GetEntries().data());
}

int VKMMathNxNMatrix::Inverse(VKMMathNxNMatrix& inverse) const {
  const int size = SquareSize();
  // A separate buffer lets `inverse` be this matrix.
  std::vector<double> entries(GetEntries().size());
  const bool done = vkm::dense::Invert(size, GetEntries().data(), entries.data());
  inverse = VKMMathNxNMatrix(size, entries.data());
  return vkm::dense::Diagnostic(done);
}
