/*
 * Passes matrices to the dense routines as nine entries row by row, and rebuilds the inverse or
 * the eigenvectors from the same layout. Results go through local arrays, so `inverse` may be the
 * matrix itself.
 */
#include "platform/math/VKMMath3x3Matrix.h"

#include "platform/math/internal/DenseAlgebra.h"

namespace {

constexpr double kIsometryTolerance = 1e-9;

using Entries = std::array<double, 9>;

Entries ByRows(const VKMMath3x3Matrix& matrix) {
  Entries entries;
  for (int row = 0; row < 3; ++row) matrix.GetRow(row + 1).CopyTo(&entries[3 * row]);
  return entries;
}

VKMMath3x3Matrix FromEntries(const Entries& entries) {
  return VKMMath3x3Matrix::FromRows(VKMMathVector(&entries[0]), VKMMathVector(&entries[3]),
                                    VKMMathVector(&entries[6]));
}

}  // namespace

VKMMath3x3Matrix VKMMath3x3Matrix::Rotation(double angle, const VKMMathVector& axis) {
  // The columns of a rotation are the images of the coordinate axes.
  return FromColumns(VKMMathVector::Axis(0).Rotated(axis, angle),
                     VKMMathVector::Axis(1).Rotated(axis, angle),
                     VKMMathVector::Axis(2).Rotated(axis, angle));
}

bool VKMMath3x3Matrix::IsIsometry() const {
  for (const double defect : ByRows(Transposed() * *this - VKMMath3x3Matrix())) {
    // Negated so that NaN fails too. A uniform scale of 1.001 leaves 0.002001 on the diagonal and
    // fails.
    if (!(std::abs(defect) <= kIsometryTolerance)) return false;
  }
  return true;
}

int VKMMath3x3Matrix::Inverse(VKMMath3x3Matrix& inverse) const {
  Entries entries;
  const bool done = vkm::dense::Invert(3, ByRows(*this).data(), entries.data());
  inverse = FromEntries(entries);
  return vkm::dense::Diagnostic(done);
}

void VKMMath3x3Matrix::EigenVectors(int& count, double values[3], VKMMathVector vectors[3]) const {
  Entries entries;
  count = vkm::dense::Diagonalize(3, ByRows(*this).data(), values, entries.data()) ? 3 : 0;
  const VKMMath3x3Matrix columns = FromEntries(entries);
  // The eigenvectors are the columns of the result, not the rows in which it is stored.
  for (int i = 0; i < 3; ++i) vectors[i] = columns.GetColumn(i + 1);
}
