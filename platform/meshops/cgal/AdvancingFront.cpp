#include "platform/meshops/cgal/AdvancingFront.h"

#include <CGAL/Advancing_front_surface_reconstruction.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vkm {
namespace {

using Reconstruction = CGAL::Advancing_front_surface_reconstruction<>;
using Tetrahedra = Reconstruction::Triangulation_3;

std::vector<std::array<int, 3>> GrowSurface(Tetrahedra& tetrahedra) {
  Reconstruction reconstruction(tetrahedra);
  reconstruction.run();

  std::vector<std::array<int, 3>> triangles;
  const auto& surface = reconstruction.triangulation_data_structure_2();
  for (auto face = surface.faces_begin(); face != surface.faces_end(); ++face) {
    if (!face->is_on_surface()) continue;
    std::array<int, 3>& triangle = triangles.emplace_back();
    for (int corner = 0; corner < 3; ++corner) {
      triangle[corner] = face->vertex(corner)->vertex_3()->id();
    }
    std::ranges::rotate(triangle, std::ranges::min_element(triangle));
  }
  std::ranges::sort(triangles);
  return triangles;
}

}  // namespace

std::optional<std::vector<std::array<int, 3>>> ReconstructByAdvancingFront(
    std::span<const std::array<double, 3>> points) {
  std::vector<std::pair<Tetrahedra::Point, int>> indexed;
  for (const auto& [x, y, z] : points) {
    indexed.emplace_back(Tetrahedra::Point(x, y, z), static_cast<int>(indexed.size()));
  }
  try {
    Tetrahedra tetrahedra(indexed.begin(), indexed.end());
    if (tetrahedra.dimension() < 3) return std::nullopt;
    return GrowSurface(tetrahedra);
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

}  // namespace vkm
