#pragma once

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Whether floats hold each coordinate of the point exactly, so that a point set of floats stores
/// it unmoved. Floats keep a coordinate near 1e6 only to within 0.03, and one near 100 to within
/// 4e-6: a mesh made from given coordinates holds doubles unless this is true of all its points,
/// so that its figures do not depend on where it lies. A coordinate that is not a number never is.
constexpr bool IsHeldByFloats(const VKMMathPoint& point) {
  return VKMMathPointf(point).ToDouble() == point;
}

}  // namespace vkm
