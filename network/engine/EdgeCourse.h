#pragma once

#include <optional>

#include "platform/math/VKMMathPoint.h"

class VKMCurve;
class VKMEdge;

namespace vkm::network {

/// An edge's curve between its limits, in the curve's direction, for measuring how far edges lie
/// from each other.
class EdgeCourse {
public:
  explicit EdgeCourse(const VKMEdge& edge);

  /// False without a curve or with limits that are not finite.
  bool IsValid() const;

  /// The point at a share of the limits, from 0 at the lower to 1 at the higher.
  VKMMathPoint At(double share) const;

  /// The largest distance of `count` + 1 points evenly spread over the limits of this course from
  /// the curve of `reference` between its limits; nothing when either is not valid.
  std::optional<double> LargestDistanceFrom(const EdgeCourse& reference, int count) const;

  /// Whether it runs within `tolerance` of `reference`, sampled at `count` + 1 points, with its
  /// ends on the reference's ends, in either direction.
  bool RunsAlong(const EdgeCourse& reference, double tolerance, int count) const;

private:
  const VKMCurve* _curve;
  double _low;
  double _high;
};

}  // namespace vkm::network
