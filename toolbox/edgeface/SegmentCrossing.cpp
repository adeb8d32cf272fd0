/*
 * Finds where two segments in space cross when seen along the normal to both, as a fraction of
 * each. Tests on direction and distance reject first, then both segments are projected into one
 * plane, their lines intersected, and the crossing checked against each segment in turn. Both
 * fractions are 0 whenever the answer is false.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "VKMCldEdgeFaceServices.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathLine2D.h"
#include "platform/math/VKMMathPlane.h"

namespace {

constexpr double kLeastCrossingDegrees = 5;
// Lengths in the unit of the caller's tolerance, or in model units without one.
constexpr double kEndReach = 0.1;
constexpr double kOutsideProduct = 0.0005;
constexpr double kLeastLength = 0.0005;

/// Where a point of a segment's line lies along it; nothing when it is clearly outside. `unit`
/// is the length that the reach and the least length are measured in.
std::optional<double> FractionAlong(const VKMMathPoint2D& point, const VKMMathPoint2D& start,
                                    const VKMMathPoint2D& end, double unit) {
  const bool isNearAnEnd =
      std::min(point.DistanceTo(start), point.DistanceTo(end)) <= kEndReach * unit;
  // The product is negative between the ends and positive beyond them, so a crossing far from both
  // ends still counts when it lies between them.
  if (!isNearAnEnd && !(Dot(point - start, point - end) <= kOutsideProduct * unit * unit)) {
    return std::nullopt;
  }
  const double length = start.DistanceTo(end);
  // A ratio of distances has no sign: on a segment 10 long with unit 1, a crossing 0.05 before the
  // start gives 0.005, one 0.05 past the end 1.005.
  return length > kLeastLength * unit ? point.DistanceTo(start) / length : 0.0;
}

}  // namespace

bool VKMCldEdgeFaceServices::IntersectionDansLe2D(const VKMMathPoint& start1,
                                                  const VKMMathPoint& end1,
                                                  const VKMMathPoint& start2,
                                                  const VKMMathPoint& end2, double tolerance,
                                                  double& fraction1, double& fraction2) const {
  fraction1 = fraction2 = 0;
  const VKMMathVector direction1 = end1 - start1;
  const VKMMathVector direction2 = end2 - start2;
  if (direction1.IsParallel(direction2)) return false;
  const double angle = direction1.AngleTo(direction2);
  if (std::min(angle, 180 - angle) < kLeastCrossingDegrees) return false;
  if (tolerance > 0 && !VKMMathBox(start1, end1).IsIntersecting({start2, end2}, 2 * tolerance)) {
    return false;
  }

  // The parallel case has already returned, so the cross product can serve as normal. Both
  // directions lie in the plane, so projecting drops only the gap between the segments.
  const VKMMathPlane plane(start1, Cross(direction1, direction2));
  const VKMMathPoint2D from1 = plane.Project(start1);
  const VKMMathPoint2D to1 = plane.Project(end1);
  const VKMMathPoint2D from2 = plane.Project(start2);
  const VKMMathPoint2D to2 = plane.Project(end2);
  const auto crossing = VKMMathLine2D(from1, to1).Intersect({from2, to2});
  if (!crossing) return false;

  const double unit = tolerance != 0 ? std::abs(tolerance) : 1.0;
  const auto along1 = FractionAlong(*crossing, from1, to1, unit);
  const auto along2 = FractionAlong(*crossing, from2, to2, unit);
  if (!along1 || !along2) return false;
  fraction1 = *along1;
  fraction2 = *along2;
  return true;
}
