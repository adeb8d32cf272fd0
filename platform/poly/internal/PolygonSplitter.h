#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Appends the n - 2 triangles of a nearly flat polygon of n >= 3 corners, which index `points`,
/// keeping its winding. They cover a simple polygon exactly, concave or not, in time n log n; a
/// convex one becomes a fan from its first corner. Corners at one place, or in line, may give
/// triangles without area. A polygon that crosses itself or touches itself goes to ear clipping,
/// in time up to n squared, and what is left of it then becomes a fan.
void SplitPolygon(std::span<const VKMMathPoint> points, std::span<const int> corners,
                  std::vector<std::array<int, 3>>& triangles);

}  // namespace vkm
