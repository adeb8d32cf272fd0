/*
 * Keeps a symmetric matrix in full square storage, filled from a lower triangle, and hands it to
 * the general or the dense routines to invert or diagonalise it.
 */
#include "platform/math/VKMMathNxNFullSymMatrix.h"

#include "platform/math/internal/DenseAlgebra.h"

VKMMathNxNFullSymMatrix::VKMMathNxNFullSymMatrix(int size, const double* packed) : _full(size) {
  for (int row = 1; row <= size; ++row) {
    // Row n takes n values, so size 3 reads 6 of them and (3, 1) comes from `packed[3]`.
    for (int column = 1; column <= row; ++column) SetCoef(row, column, *packed++);
  }
}

VKMMathNxNFullSymMatrix::VKMMathNxNFullSymMatrix(const VKMMathMxNMatrix& matrix)
    : _full(matrix.GetRowCount()) {
  for (int row = 1; row <= GetSize(); ++row) {
    for (int column = 1; column <= row; ++column) SetCoef(row, column, matrix.GetCoef(row, column));
  }
}

int VKMMathNxNFullSymMatrix::Inverse(VKMMathNxNFullSymMatrix& inverse) const {
  VKMMathNxNMatrix full;
  const int diagnostic = _full.Inverse(full);
  // Rounding can leave the two halves of `full` slightly different; taking the lower one for both
  // restores exact symmetry. This runs on failure too, so the fill value reaches `inverse`.
  inverse = VKMMathNxNFullSymMatrix(full);
  return diagnostic;
}

int VKMMathNxNFullSymMatrix::InverseCholesky(VKMMathNxNFullSymMatrix& inverse) const {
  std::vector<double> entries(_full.GetEntries().size());
  const bool done =
      vkm::dense::InvertPositiveDefinite(GetSize(), _full.GetEntries().data(), entries.data());
  inverse = VKMMathNxNFullSymMatrix(VKMMathNxNMatrix(GetSize(), entries.data()));
  return vkm::dense::Diagnostic(done);
}

int VKMMathNxNFullSymMatrix::EvalEigenVal(VKMMathNxNMatrix& vectors, double* values) const {
  std::vector<double> entries(_full.GetEntries().size());
  const bool done =
      vkm::dense::Diagonalize(GetSize(), _full.GetEntries().data(), values, entries.data());
  // Replaces `vectors` on failure too, so only the diagnostic tells the two cases apart.
  vectors = VKMMathNxNMatrix(GetSize(), entries.data());
  return vkm::dense::Diagnostic(done);
}
