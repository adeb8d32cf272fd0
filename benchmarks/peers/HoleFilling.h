#pragma once

#include <array>
#include <functional>
#include <span>

namespace vkm::peers {

/// Copies a mesh. The function answered triangulates, refines and fairs the hole at `borderVertex`,
/// once, and answers the number of new triangles.
std::function<int()> CgalHoleFiller(std::span<const std::array<double, 3>> points,
                                    std::span<const std::array<int, 3>> triangles,
                                    int borderVertex);

}  // namespace vkm::peers
