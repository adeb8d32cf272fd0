#pragma once

#include <vector>

#include "VKMZqCloudPolygonCutOper.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// The next polyline of the cut, the one that `GetResult` would hand out, in the double precision
/// in which the cut computes it; none when none is left. Far from the origin floats move a point
/// by up to half their step (0.03 at 1e6); these keep it.
std::vector<VKMMathPoint> NextPolylineInDouble(VKMZqCloudPolygonCutOper& cutter);

}  // namespace vkm
