#pragma once

#include <array>
#include <span>

namespace vkm::bench {

/// The sum of the distances from the queries to a B-spline surface, by Open CASCADE's global
/// projection, prepared once. The surface has the same knots both ways, and its poles row by row.
double KernelDistanceSum(int degree, std::span<const double> knots,
                         std::span<const int> multiplicities,
                         std::span<const std::array<double, 3>> poles,
                         std::span<const std::array<double, 3>> queries);

}  // namespace vkm::bench
