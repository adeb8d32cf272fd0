#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint2D.h"
#include "platform/math/VKMMathVector2D.h"

namespace vkm {

/// The convex hull of points of a plane, counter-clockwise from the point of least x (and least y
/// among those), without repeated points nor points on its sides: exact, by the orientation
/// predicate. One or two points for a set that is one point or collinear; empty for an empty set
/// or one with a point that is not finite.
VKM_EXPORT std::vector<VKMMathPoint2D> ConvexHull2D(std::vector<VKMMathPoint2D> points);

/// A rectangle that holds a set of points of a plane.
struct LeastRectangle {
  /// False for an empty set or one with a point that is not finite; the rest is then zero.
  bool isValid = false;
  /// Unit directions of the sides, the second a quarter turn counter-clockwise from the first.
  std::array<VKMMathVector2D, 2> directions{{{1, 0}, {0, 1}}};
  /// The rectangle's lengths along the directions: zero across for collinear points, zero both
  /// ways for one point.
  std::array<double, 2> extents{};
  VKMMathPoint2D center;
};

/// The rectangle of least area that holds the points: one of its sides lies along a side of their
/// convex hull, which rotating calipers try in turn, in time linear in the hull after sorting.
/// Sides of the hull shorter than a millionth of its reach, as between points that differ by
/// rounding alone, have no direction to speak of and are not tried. Of rectangles alike in area to
/// a billionth, the one of shorter diagonal is taken. Collinear points give the segment that
/// holds them.
VKM_EXPORT LeastRectangle FindLeastRectangle(std::span<const VKMMathPoint2D> points);

}  // namespace vkm
