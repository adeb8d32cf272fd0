#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vkm {

struct WrappedSurface {
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<int, 3>> triangles;
};

/// The closed, manifold, outward surface at `offset` round a triangle soup, which enters no gap
/// too narrow for a ball of radius `alpha` (Portaneri et al., 2022). There is a triangle, all have
/// an area and finite corners, and both lengths are positive. Nothing is answered on a failure.
std::optional<WrappedSurface> AlphaWrap(std::span<const std::array<double, 3>> points,
                                        std::span<const std::array<int, 3>> triangles, double alpha,
                                        double offset);

}  // namespace vkm
