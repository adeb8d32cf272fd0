#pragma once

#include <array>
#include <span>
#include <vector>

namespace vkm::bench {

using PlatePoints = std::vector<std::array<double, 3>>;

/// Open CASCADE's plate through the points and the splines that interpolate each side, turned into
/// a B-spline surface. Answers a grid of points of that surface.
PlatePoints KernelPlate(std::span<const PlatePoints> sides, const PlatePoints& points,
                        double curveTolerance, double pointTolerance);

}  // namespace vkm::bench
