#pragma once

#include <optional>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"

namespace vkm {

using Polyline2D = std::vector<VKMMathPoint2D>;

/// Whether two segments cross. One that passes through a joint of a polyline crosses it once.
bool SegmentsCross(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c,
                   const VKMMathPoint2D& d);

/// A face that runs round its surface, in the parameter plane.
struct Band {
  /// The parameter in which it runs round, whose period is a full turn.
  int direction = 0;
  /// All its borders, in any period of that parameter.
  std::vector<Polyline2D> borders;
  /// The vertices of its first rim and of its second. The second has none when it is a pole.
  Polyline2D starts, ends;
  /// The other parameter at that pole.
  double pole = 0;
  /// Points inside it, through which a seam may go round obstacles.
  Polyline2D waypoints;
};

struct SeamRoute {
  int start = 0;  ///< Index in `starts`.
  int end = 0;    ///< Index in `ends`.
  /// From that start as it was given, to that end in whichever period the way leads to.
  Polyline2D points;
};

/// The way from one rim to the other that crosses no border and turns least about the axis.
std::optional<SeamRoute> RouteSeam(const Band& band);

}  // namespace vkm
