#pragma once

#include <vector>

#include "VKMCloudProjDirCrvOnPolygon.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// The next polyline of the projected curve, the one that `GetResult` would hand out, in the double
/// precision in which it is traced; none when none is left.
std::vector<VKMMathPoint> NextPolylineInDouble(VKMCloudProjDirCrvOnPolygon& projector);

}  // namespace vkm
