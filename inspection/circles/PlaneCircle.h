#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include "VKMCldCirclesServices.h"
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

/// The incircle determinant of the counter-clockwise triangle a, b, c and a point: negative when
/// the point lies inside their circle. Taken about the point, it keeps its digits; it grows as the
/// fourth power of the triangle's size.
inline double IncircleDeterminant(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                  const VKMMathPoint2D& c, const VKMMathPoint2D& point) {
  const VKMMathVector2D corners[] = {a - point, b - point, c - point};
  double squares[4] = {0}, xs[4] = {0}, ys[4] = {0};
  const double ones[] = {1, 1, 1, 1};
  for (int k = 0; k < 3; ++k) {
    squares[k + 1] = corners[k].SquareNorm();
    xs[k + 1] = corners[k].x;
    ys[k + 1] = corners[k].y;
  }
  return VKMCldCirclesServices::determinant4x4(squares, xs, ys, ones);
}

}  // namespace vkm
