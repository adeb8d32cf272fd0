#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathVector.h"

namespace vkm {

/// A point, a segment or a triangle. It may be degenerate: it then works as what it covers.
struct Simplex {
  explicit Simplex(const VKMMathPoint& a) : corners{a, a, a}, cornerCount(1) {}
  Simplex(const VKMMathPoint& a, const VKMMathPoint& b) : corners{a, b, b}, cornerCount(2) {}
  Simplex(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c)
      : corners{a, b, c}, cornerCount(3) {}

  bool IsFinite() const {
    return corners[0].IsFinite() && corners[1].IsFinite() && corners[2].IsFinite();
  }

  /// The largest absolute coordinate, which sets the scale of rounding errors.
  double Magnitude() const {
    double largest = 0.0;
    for (const VKMMathPoint& corner : corners) {
      largest = std::max({largest, std::abs(corner.x), std::abs(corner.y), std::abs(corner.z)});
    }
    return largest;
  }

  std::array<VKMMathPoint, 3> corners;  ///< The last corner fills the unused places.
  int cornerCount;
};

/// The part of a simplex on which a point lies. A point within rounding of a corner or of an edge
/// is on it.
enum class SimplexPart { Corner, Edge, Inside };

/// A point of a simplex, found from a query point.
struct SimplexPoint {
  VKMMathPoint point;
  std::array<double, 3> weights{};  ///< Barycentric, in corner order; none is negative.
  double squareDistance = 0.0;      ///< To the query point.
  SimplexPart part = SimplexPart::Corner;
  /// The corner, from 0, or the edge from corner `index` to the next; 0 inside a triangle.
  int index = 0;
};

/// The point of `simplex` nearest to `point`. Simplices that share an edge or a corner give the
/// very same point and distance there, so that ties between them are exact.
VKM_EXPORT SimplexPoint NearestPoint(const Simplex& simplex, const VKMMathPoint& point);

/// The very distance of `NearestPoint`, for less work.
VKM_EXPORT double SquareDistance(const Simplex& simplex, const VKMMathPoint& point);

/// A whole line, prepared for being tested against many simplices.
class VKM_EXPORT LineProbe {
public:
  /// The direction has any length.
  LineProbe(const VKMMathPoint& origin, const VKMMathVector& direction);

  /// False for a zero direction and for input that is not finite: such a line hits nothing.
  bool IsValid() const { return _isValid; }
  const VKMMathPoint& Origin() const { return _origin; }
  /// Of unit length.
  const VKMMathVector& Direction() const { return _along; }

  /// Where the line meets the simplex or, failing that, passes closest to it within `radius`. Of
  /// several such points, the one nearest to the origin. Missing an edge or a corner by rounding
  /// counts as meeting it, so no line slips between two triangles.
  std::optional<SimplexPoint> Hit(const Simplex& simplex, double radius = 0.0) const;

  /// The gap that counts as rounding, for a simplex with no coordinate larger than `magnitude`.
  double Slack(double magnitude) const;

private:
  VKMMathPoint _origin;
  VKMMathVector _along;
  VKMMathVector _firstAcross;
  VKMMathVector _secondAcross;
  bool _isValid = false;
};

}  // namespace vkm
