#pragma once

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// The foot of a point on the whole line of a segment.
struct SegmentFoot {
  VKMMathPoint point;
  double parameter = 0.0;       ///< 0 at the start and 1 at the end; not clamped.
  double squareDistance = 0.0;  ///< To the segment: to its nearer end when the foot is outside.

  bool IsOutside() const { return parameter < 0.0 || parameter > 1.0; }
};

/// A segment shorter than 1e-12 stands for its start.
inline SegmentFoot FootOnSegment(const VKMMathPoint& point, const VKMMathPoint& start,
                                 const VKMMathPoint& end) {
  const double length = start.DistanceTo(end);
  if (length < kNumericalEpsilon) return {start, 0.0, point.SquareDistanceTo(start)};

  const VKMMathVector direction = (end - start) / length;
  const double along = Dot(direction, point - start);
  const VKMMathPoint foot = start + along * direction;
  const double parameter = along / length;
  const VKMMathPoint& nearest = parameter < 0.0 ? start : parameter > 1.0 ? end : foot;
  return {foot, parameter, point.SquareDistanceTo(nearest)};
}

}  // namespace vkm
