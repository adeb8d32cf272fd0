#pragma once

#include <array>

// Points against planes, in rational arithmetic, for the few cases that doubles cannot settle.
// All coordinates are finite.

namespace vkm {

/// The sign of (point - origin) . normal.
int ExactPlaneSide(const std::array<double, 3>& point, const std::array<double, 3>& origin,
                   const std::array<double, 3>& normal);

/// Where a segment, from 0 to 1, meets the plane of a triangle. Its ends lie on opposite sides.
double ExactCrossingRatio(const std::array<double, 3>& from, const std::array<double, 3>& to,
                          const std::array<std::array<double, 3>, 3>& triangle);

}  // namespace vkm
