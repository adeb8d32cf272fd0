#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/math/VKMMathPlane.h"

namespace vkm {

/// The centroid of a set of points and the directions in which they spread.
struct PrincipalAxes {
  /// True from two points up, collinear or coplanar ones too, when all are finite. Otherwise the
  /// spreads are zero, the axes are the world's, and the centre is the one point or the origin.
  bool isValid = false;
  VKMMathPoint center;
  /// The root-mean-square distance from the centre along each axis, descending.
  std::array<double, 3> spreads{};
  /// Orthonormal and right-handed. The third is the normal. The first and the third have the
  /// canonical sense (`CanonicalSense`: the component of largest magnitude positive), and the
  /// second is the third across the first, so that neither the order of the points nor their place
  /// changes a sign.
  std::array<VKMMathVector, 3> axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

  /// The least-squares plane, with the first two axes as its directions.
  VKMMathPlane Plane() const { return {center, axes[0], axes[1]}; }
};

VKM_EXPORT PrincipalAxes FindPrincipalAxes(std::span<const VKMMathPoint> points);

/// The same of polylines taken as curves, not as their corners: each segment weighs by its length,
/// along the whole of it. How finely a curve is split, a corner given twice or the first point of
/// a closed polyline repeated at its end change nothing, and the spreads are those of the curves.
/// Not valid when the segments have no length or a point is not finite.
VKM_EXPORT PrincipalAxes
FindPrincipalAxesOfCurves(std::span<const std::vector<VKMMathPoint>> polylines);

/// `xyz` holds three coordinates for each point. The sums are in double.
VKM_EXPORT PrincipalAxes FindPrincipalAxes(int count, const float* xyz);
VKM_EXPORT PrincipalAxes FindPrincipalAxes(int count, const double* xyz);

/// The diagonal of the box that holds the points along their principal axes: a size of the set
/// that does not change as it is turned or moved, as the diagonal of a box along the world's axes
/// does. Where two spreads agree within a billionth of the largest, as on a square plate or a
/// prism of regular section, the axes in their plane are those of the rectangle of least area that
/// holds the points projected on it (`FindLeastRectangle`); where all three agree, as on a cube,
/// the box is that of least volume among those with a side along the normal of one of the 24
/// largest faces of the points' convex hull, each with its rectangle of least area across (in
/// time n log n: 0.3 s for 41,000 points all on the hull, 15 s for a million). Spreads that differ
/// by more, as those of a measured part of square section, fix the axes however little they
/// differ. Of boxes alike in area or volume to a billionth, the one of shorter diagonal is taken.
/// Elsewhere the box is along the axes as found. Zero for fewer than two finite points.
VKM_EXPORT double DiagonalAlongPrincipalAxes(std::span<const VKMMathPoint> points);

/// The three sides of that box, the longest first; zeros for fewer than two finite points.
VKM_EXPORT std::array<double, 3> SidesAlongPrincipalAxes(std::span<const VKMMathPoint> points);

}  // namespace vkm
