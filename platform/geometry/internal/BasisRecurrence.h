#pragma once

#include <array>
#include <cstddef>

namespace vkm {

/// The derivative of order `order` of the `degree` + 1 B-spline functions that do not vanish at
/// `t`, into `values[0..degree]`, by the recurrence of Cox and de Boor, whose last `order` levels
/// differentiate instead. `above` is the first flat knot above `t`; the `degree` knots before it
/// and the `degree` - 1 after it are read.
template <std::size_t Size>
void EvalBasisFunctions(const double* above, int degree, double t, int order,
                        std::array<double, Size>& values) {
  values[0] = order > degree ? 0 : 1;
  for (int level = 1; level <= degree; ++level) {
    const bool differentiates = level > degree - order;
    double carried = 0;
    for (int i = 0; i < level; ++i) {
      const double low = above[i - level], high = above[i];
      const double share = values[i] / (high - low);
      values[i] = carried + share * (differentiates ? -level : high - t);
      carried = share * (differentiates ? level : t - low);
    }
    values[level] = carried;
  }
}

}  // namespace vkm
