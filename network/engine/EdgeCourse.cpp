/*
 * Measures how far apart two edges run by sampling. An edge is reduced to its curve and its two
 * limits in rising order; points at even shares of those limits are then measured against the
 * other curve, cut to its own limits.
 */
#include "network/engine/EdgeCourse.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/topology/VKMEdge.h"

namespace vkm::network {

EdgeCourse::EdgeCourse(const VKMEdge& edge)
    : _curve(edge.GetFirstCurve()),
      _low(std::min(edge.GetStartParam(), edge.GetEndParam())),
      _high(std::max(edge.GetStartParam(), edge.GetEndParam())) {}

bool EdgeCourse::IsValid() const { return _curve && std::isfinite(_low) && std::isfinite(_high); }

VKMMathPoint EdgeCourse::At(double share) const {
  return _curve->EvalPoint(_low + share * (_high - _low));
}

std::optional<double> EdgeCourse::LargestDistanceFrom(const EdgeCourse& reference,
                                                      int count) const {
  if (!IsValid() || !reference.IsValid() || count < 1) return std::nullopt;
  const CurveDistance distance(*reference._curve, VKMCrvLimits(reference._low, reference._high));
  double largest = 0;
  for (int k = 0; k <= count; ++k) {
    largest = std::max(largest, distance.To(At(static_cast<double>(k) / count)).distance);
  }
  return largest;
}

bool EdgeCourse::RunsAlong(const EdgeCourse& reference, double tolerance, int count) const {
  if (!IsValid() || !reference.IsValid()) return false;
  const auto meet = [&](double share, double otherShare) {
    return At(share).DistanceTo(reference.At(otherShare)) <= tolerance;
  };
  // Sorting the limits loses the edge's own direction, so both pairings of the ends are tried
  // before the costlier sampling.
  if (!(meet(0, 0) && meet(1, 1)) && !(meet(0, 1) && meet(1, 0))) return false;
  const std::optional<double> largest = LargestDistanceFrom(reference, count);
  return largest && *largest <= tolerance;
}

}  // namespace vkm::network
