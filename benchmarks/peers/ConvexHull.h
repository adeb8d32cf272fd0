#pragma once

#include <array>
#include <span>

namespace vkm::peers {

/// The number of facets of the convex hull.
int CgalConvexHull(std::span<const std::array<double, 3>> points);

}  // namespace vkm::peers
