/*
 * Models a flat strip between two parallel lines, through `_a` and `_b` along `_direction`, and
 * sorts points by it. The constructor takes the width from the distance between the lines.
 * CheckZone then compares each point's distances to both lines with that width.
 */
#include "VKMCldLinearTolZone.h"

#include <cmath>
#include <utility>

#include "inspection/CheckedAccess.h"

VKMCldLinearTolZone::VKMCldLinearTolZone(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                         const VKMMathVector2D& direction)
    : _a(a), _b(b), _direction(direction), _width(distanceFromPointAToVect(a, b, direction)) {}

std::vector<VKMMathPoint2D> VKMCldLinearTolZone::GetPoints() const {
  constexpr double kDrawnReach = 100;
  // Scaled from `_direction` as given, so the drawn ends lie farther out for a longer vector.
  const VKMMathVector2D reach = kDrawnReach * _direction;
  return {_a + reach, _a - reach, _b + reach, _b - reach};
}

// Entry i of both lists must be the same point: the flat one is classified, the one in space
// reported.
VKMCldCheckReport VKMCldLinearTolZone::CheckZone(std::vector<VKMMathPoint2D> planePoints,
                                                 std::vector<VKMMathPoint> spacePoints) const {
  std::vector<VKMMathPoint> out, boundary, in;
  for (int i = 0; i < std::ssize(planePoints); ++i) {
    const double toFirst = distanceFromPointAToVect(planePoints[i], _a, _direction);
    const double toSecond = distanceFromPointAToVect(planePoints[i], _b, _direction);
    // Tested before the width, so a point exactly on one line counts as boundary even if rounding
    // puts the other distance just above `_width`.
    const bool touches = toFirst == 0 || toSecond == 0;
    // With width 2, distances 0.5 and 1.5 are inside, 1 and 3 outside.
    const bool isWithin = toFirst <= _width && toSecond <= _width;
    (touches ? boundary : isWithin ? in : out).push_back(vkm::At(spacePoints, i));
  }
  return {std::move(out), std::move(boundary), std::move(in)};
}

double VKMCldLinearTolZone::distanceFromPointAToVect(const VKMMathPoint2D& a,
                                                     const VKMMathPoint2D& b,
                                                     const VKMMathVector2D& direction) {
  // The direction need not have unit length but must not be zero. From (0, 3) to the line through
  // the origin along (2, 0): 6 / 2 = 3.
  return std::abs(Cross(b - a, direction)) / direction.Norm();
}

double VKMCldLinearTolZone::distanceFromPointAToSegBC(const VKMMathPoint2D& a,
                                                      const VKMMathPoint2D& b,
                                                      const VKMMathPoint2D& c) {
  // Measures to the unbounded line through `b` and `c`, which must differ.
  return distanceFromPointAToVect(a, b, c - b);
}

double VKMCldLinearTolZone::IntersectionCoef(const VKMMathPoint& origin,
                                             const VKMMathVector& direction,
                                             const VKMMathPoint& point) {
  // The foot of `point` is `origin` plus this multiple of `direction`: for direction (2, 0, 0) and
  // offset (6, 1, 0) it is 12 / 4 = 3.
  return Dot(point - origin, direction) / direction.SquareNorm();
}

double VKMCldLinearTolZone::prodvec(const VKMMathVector2D& u, const VKMMathVector2D& v) {
  return Cross(u, v);
}
