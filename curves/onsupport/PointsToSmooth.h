#pragma once

#include "curves/onsupport/Binding.h"
#include "curves/onsupport/Sketch.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/modeler/tessellation/VKMBodyTessellator.h"

namespace vkm::onsupport {

/// The user's points, and between them the polyline of the drifted curve pulled onto the support.
/// It gives each of the user's points its smoothing index.
VKMMathSetOfPointsND SetOfPointsToSmooth(const Binding& binding, const EdgePolyline& drifted,
                                         std::vector<UserPoint>& points);

}  // namespace vkm::onsupport
