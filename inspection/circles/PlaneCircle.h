#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include "VKMCldPlanMedian.h"
#include "VKMCldStructCircles.h"

namespace vkm {

/// A circle in the coordinates of a plane.
struct PlaneCircle {
  static PlaneCircle OnDiameter(const VKMMathPoint2D& a, const VKMMathPoint2D& b) {
    return {Midpoint(a, b), a.DistanceTo(b) / 2};
  }

  /// None for collinear points.
  static std::optional<PlaneCircle> Through(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                            const VKMMathPoint2D& c) {
    const VKMMathVector2D toB = b - a;
    const VKMMathVector2D toC = c - a;
    const VKMMathVector2D toCentre =
        (toC.SquareNorm() * toB - toB.SquareNorm() * toC).Perpendicular() / (2 * Cross(toB, toC));
    if (!std::isfinite(toCentre.Norm())) return std::nullopt;
    return PlaneCircle{a + toCentre, toCentre.Norm()};
  }

  /// The circle in z = 0, with the generatrix y.
  VKMCldStructCircles InSpace() const {
    return {radius, {centre.x, centre.y, 0}, {0, 0, 1}, {0, 1, 0}};
  }

  VKMCldStructCircles InSpace(const VKMCldPlanMedian& plane) const {
    return {radius, plane.Reproject(&centre), plane.GetNormaleCircle(),
            plane.GetGeneratriceCircle()};
  }

  VKMMathPoint2D centre;
  double radius = 0;
};

/// The radius of the circle through three points; infinite for collinear ones.
inline double Circumradius(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                           const VKMMathPoint2D& c) {
  const double twiceArea = std::abs(Cross(a - b, c - b));
  if (twiceArea == 0) return std::numeric_limits<double>::infinity();
  return a.DistanceTo(b) * b.DistanceTo(c) * c.DistanceTo(a) / (2 * twiceArea);
}

}  // namespace vkm
