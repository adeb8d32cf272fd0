#pragma once

#include <span>
#include <vector>

#include "platform/geometry/VKMCrvLimits.h"

namespace vkm {

/// The bounds of `arcCount` equal arcs.
std::vector<double> EvenKnots(const VKMCrvLimits& range, int arcCount);

/// As many knots over the same range, moved so that a fit of that degree, which now has the given
/// error on each arc, errs about equally on all.
std::vector<double> BalancedKnots(std::span<const double> knots, std::span<const double> arcErrors,
                                  int degree);

/// The width below which an arc of the range is not split any more.
double NarrowestArc(const VKMCrvLimits& range);

/// Whether the range is finite and wide enough for an arc.
inline bool HasExtent(const VKMCrvLimits& range) {
  return range.IsFinite() && range.GetSpan() > NarrowestArc(range);
}

}  // namespace vkm
