#pragma once

#include <array>
#include <span>

namespace vkm::bench {

/// Approximates the points by Open CASCADE's C2 spline of degree 3 to 5, and counts its poles.
int KernelSmoothingPoleCount(std::span<const std::array<double, 3>> points, double tolerance);

}  // namespace vkm::bench
