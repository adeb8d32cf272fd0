#pragma once

#include <optional>

#include "curves/onsupport/Binding.h"
#include "curves/onsupport/Sketch.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/modeler/tessellation/VKMBodyTessellator.h"

namespace vkm::onsupport {

/// A point of the drifted polyline is pulled onto the first surface in sight along its view only
/// when that lies at most this many times Tolerance3D from it.
constexpr double kSightReach = 100;

/// The user's points, and between them the polyline of the drifted curve pulled onto the support.
/// It gives each of the user's points its smoothing index. A point of the polyline with no surface
/// in sight within reach is left out; none when that leaves no point between two points on the
/// support: the curve would leave what the user sees.
std::optional<VKMMathSetOfPointsND> SetOfPointsToSmooth(const Binding& binding,
                                                        const EdgePolyline& drifted,
                                                        std::vector<UserPoint>& points,
                                                        double tolerance3D);

}  // namespace vkm::onsupport
