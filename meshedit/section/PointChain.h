#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Two points or more of the plane z = 0, ordered into a polyline with short steps. It repeats its
/// first point when its ends are about as near as its neighbours.
std::vector<VKMMathPointf> ChainPoints(const std::vector<VKMMathPointf>& points);

}  // namespace vkm
