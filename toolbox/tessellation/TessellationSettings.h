#pragma once

#include "platform/modeler/tessellation/VKMTessSettings.h"

namespace vkm {

/// The name under which the library asks the platform for tessellations.
inline constexpr const char* kTessellationClient = "VKMVarnholtResources";

/// The settings of every tessellation that the library asks for.
inline VKMTessSettings TessellationSettings(double sag, double step, double angle = VKMPIBY4) {
  return VKMTessSettings(sag, step, angle, 0, 2, 3, kTessellationClient);
}

}  // namespace vkm
