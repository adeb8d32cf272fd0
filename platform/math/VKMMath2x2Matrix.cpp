/*
 * Copies the entries out row by row before `inverse` is written, so a matrix may receive its own
 * inverse.
 */
#include "platform/math/VKMMath2x2Matrix.h"

#include "platform/math/internal/DenseAlgebra.h"

int VKMMath2x2Matrix::Inverse(VKMMath2x2Matrix& inverse) const {
  const double entries[] = {_rows[0].x, _rows[0].y, _rows[1].x, _rows[1].y};
  double result[4];
  const bool done = vkm::dense::Invert(2, entries, result);
  inverse = {result[0], result[1], result[2], result[3]};
  return vkm::dense::Diagnostic(done);
}
