#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Appends the n - 2 triangles of a nearly flat polygon of n >= 3 corners, which index `points`,
/// keeping its winding. They cover a simple polygon exactly, concave or not; a convex one, and what
/// is left of one that crosses itself, becomes a fan.
void SplitPolygon(std::span<const VKMMathPoint> points, std::span<const int> corners,
                  std::vector<std::array<int, 3>>& triangles);

}  // namespace vkm
