#pragma once

#include "platform/geometry/plain/ParametricCurve.h"
#include "platform/geometry/plain/ParametricSurface.h"
#include "platform/math/VKMMathBox.h"

namespace vkm {

/// The smallest box about the limited shape itself, found from its extreme points.
VKM_EXPORT VKMMathBox TightBox(const ParametricCurve& curve, const VKMCrvLimits& limits);
VKM_EXPORT VKMMathBox TightBox(const ParametricSurface& surface, const VKMSurLimits& limits);

}  // namespace vkm
