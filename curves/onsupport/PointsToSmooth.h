#pragma once

#include <optional>

#include "curves/onsupport/Binding.h"
#include "curves/onsupport/Sketch.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/modeler/tessellation/VKMBodyTessellator.h"

namespace vkm::onsupport {

/// The samples of the drifted curve lie at most this many times Tolerance3D apart, so that the
/// smoothing has no room to swing away between them.
constexpr double kSampleSpacing = 20;

/// A point of the drifted polyline is pulled onto the first surface in sight along its view only
/// when that lies at most this many times Tolerance3D from it.
constexpr double kSightReach = 100;

/// In tolerances, how far behind the first surface in sight a point on the support may lie and
/// still be what the eye sees: the crossing of a line of sight and the point's projection differ by
/// rounding, and on a scan or a cloud by the spread of its points about the surface.
constexpr double kInSightDepth = 20;

/// How an eye outside the support sees a span between two of the user's points: looking along the
/// views (1), the other way (-1), or either (0) when the ends tell nothing or each is seen from its
/// own side only. An end is told by where it lies on the support: on an open sheet it may be seen
/// from both sides, and then the other end chooses, and the views as given when both ends allow
/// either; of two sides that see it at depths more than a wire may stray apart, the nearer alone.
/// `areBothInSight`, when given, tells whether that side sees both ends.
int SenseOfSpan(const Binding& binding, const UserPoint& start, const UserPoint& end,
                double tolerance3D, bool* areBothInSight = nullptr);

/// The view at a span's start, turned to agree with that at its end: the views of the samples
/// between go from one to the other.
inline VKMMathVector StartView(const UserPoint& start, const UserPoint& end) {
  return Dot(start.viewDirection, end.viewDirection) < 0 ? -start.viewDirection
                                                         : start.viewDirection;
}

/// The user's points, and between them the polyline of the drifted curve pulled onto the support.
/// It gives each of the user's points its smoothing index. A point of the polyline with no surface
/// in sight within reach is left out; none when that leaves no point between two points on the
/// support: the curve would leave what the user sees. Between two points on the support, a gap
/// wider than the samples' spacing along which the support stays near is filled with points of
/// the support.
std::optional<VKMMathSetOfPointsND> SetOfPointsToSmooth(const Binding& binding,
                                                        const EdgePolyline& drifted,
                                                        std::vector<UserPoint>& points,
                                                        double tolerance3D);

}  // namespace vkm::onsupport
