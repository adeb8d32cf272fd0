#pragma once

#include <array>
#include <span>
#include <vector>

namespace vkm::peers {

struct RemeshedArrays {
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<int, 3>> triangles;
};

/// CGAL's isotropic remeshing alone, five rounds towards one edge length with its own relaxation
/// and projection, borders kept. Empty when it throws.
RemeshedArrays CgalIsotropicRemeshing(std::span<const std::array<double, 3>> points,
                                      std::span<const std::array<int, 3>> triangles,
                                      double edgeLength);

}  // namespace vkm::peers
