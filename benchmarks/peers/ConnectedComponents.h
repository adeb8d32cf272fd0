#pragma once

#include <array>
#include <functional>
#include <span>

namespace vkm::bench {

/// Builds a half-edge mesh of triangles that index their points from 0. The function that it
/// answers labels the connected components of that mesh and counts them.
std::function<int()> CgalComponentCounter(int pointCount,
                                          std::span<const std::array<int, 3>> triangles);

}  // namespace vkm::bench
