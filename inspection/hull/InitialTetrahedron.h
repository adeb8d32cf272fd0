#pragma once

#include <array>
#include <optional>
#include <span>

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// The indices of four of the points that span a volume, a large one if the extreme points allow,
/// in positive orientation. There are none when all points lie exactly in one plane.
std::optional<std::array<int, 4>> FindInitialTetrahedron(std::span<const VKMMathPoint> points);

}  // namespace vkm
