#pragma once

#include <vector>

#include "VKMCldCheckReport.h"
#include "platform/math/VKMMathPoint2D.h"

/// A straightness zone: the strip between two parallel lines of the plane.
class VKM_EXPORT VKMCldLinearTolZone {
public:
  /// The lines run through `a` and `b` along `direction`, which has any length but zero. With a
  /// zero direction the width is not a number, and every point is outside.
  VKMCldLinearTolZone(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                      const VKMMathVector2D& direction);

  double GetWidth() const { return _width; }
  VKMMathVector2D GetGeneratrice() const { return _direction; }

  /// The ends of two long segments to draw: a + 100 d, a - 100 d, b + 100 d, b - 100 d.
  std::vector<VKMMathPoint2D> GetPoints() const;

  /// Judges each of `planePoints` and reports the entry of `spacePoints` with the same index; too
  /// few of those raise the index error.
  ///
  /// The comparisons are exact, so rounding can put the zone's own contact points outside. A point
  /// that is not finite is outside.
  VKMCldCheckReport CheckZone(std::vector<VKMMathPoint2D> planePoints,
                              std::vector<VKMMathPoint> spacePoints) const;

  /// The distance from `a` to the line through `b` along `direction`.
  static double distanceFromPointAToVect(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                         const VKMMathVector2D& direction);
  /// The distance from `a` to the whole line through `b` and `c`.
  static double distanceFromPointAToSegBC(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                          const VKMMathPoint2D& c);
  /// The parameter t at which origin + t direction is nearest to `point`.
  static double IntersectionCoef(const VKMMathPoint& origin, const VKMMathVector& direction,
                                 const VKMMathPoint& point);
  /// The cross product.
  static double prodvec(const VKMMathVector2D& u, const VKMMathVector2D& v);

private:
  VKMMathPoint2D _a;
  VKMMathPoint2D _b;
  VKMMathVector2D _direction;
  double _width;
};
