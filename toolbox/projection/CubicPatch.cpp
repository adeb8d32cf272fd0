/*
 * Derives the ten control points of a cubic Bezier triangle from corners and normals, then
 * evaluates it. The constructor does all the derivation, so Eval only sums the points with their
 * Bernstein factors.
 */
#include "toolbox/projection/CubicPatch.h"

namespace vkm {

CubicPatch::CubicPatch(const std::array<VKMMathPoint, 3>& corners,
                       const std::array<VKMMathVector, 3>& normals) {
  const auto edgePoint = [&](int from, int to) {
    // Drops the point a third along the edge into the corner's tangent plane, which takes a unit
    // normal: third (1, 0, 0) with normal (0.6, 0, 0.8) becomes (0.64, 0, -0.48).
    const VKMMathVector third = (corners[to] - corners[from]) / 3;
    return corners[from].AsVector() + third - Dot(third, normals[from]) * normals[from];
  };
  VKMMathVector edgeMean;
  for (int corner = 0; corner < 3; ++corner) {
    _corners[corner] = corners[corner].AsVector();
    _towardsNext[corner] = edgePoint(corner, (corner + 1) % 3);
    _towardsPrevious[corner] = edgePoint(corner, (corner + 2) % 3);
    edgeMean += (_towardsNext[corner] + _towardsPrevious[corner]) / 6;
  }
  // Pushes the centre beyond the mean of the six edge points by half that mean's distance from the
  // flat centroid.
  _center = edgeMean + (edgeMean - Centroid(corners[0], corners[1], corners[2]).AsVector()) / 2;
}

VKMMathPoint CubicPatch::Eval(const std::array<double, 3>& weights) const {
  VKMMathVector sum = 6 * weights[0] * weights[1] * weights[2] * _center;
  for (int corner = 0; corner < 3; ++corner) {
    const double own = weights[corner];
    sum += own * own *
           (own * _corners[corner] + 3 * weights[(corner + 1) % 3] * _towardsNext[corner] +
            3 * weights[(corner + 2) % 3] * _towardsPrevious[corner]);
  }
  return VKMMathPoint(sum);
}

}  // namespace vkm
