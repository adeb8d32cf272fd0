/*
 * Passes a triangle soup through CGAL's alpha wrapping and copies the wrap back into plain arrays,
 * answering nothing for an empty wrap or a failed CGAL check.
 */
#include "platform/meshops/cgal/AlphaWrap.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/alpha_wrap_3.h>

#include <stdexcept>

namespace vkm {

std::optional<WrappedSurface> AlphaWrap(std::span<const std::array<double, 3>> points,
                                        std::span<const std::array<int, 3>> triangles, double alpha,
                                        double offset) try {
  using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_3;

  std::vector<Point> soupPoints;
  for (const auto& [x, y, z] : points) soupPoints.emplace_back(x, y, z);
  const std::vector<std::array<int, 3>> soup(triangles.begin(), triangles.end());
  CGAL::Surface_mesh<Point> wrap;
  CGAL::alpha_wrap_3(soupPoints, soup, alpha, offset, wrap);
  if (wrap.is_empty()) return std::nullopt;
  // Removed elements leave gaps in the numbering until they are collected. The corners below are
  // raw vertex indices, so they match the ranks in `surface.points` only once the mesh is compact.
  wrap.collect_garbage();

  WrappedSurface surface;
  for (const Point& point : wrap.points()) surface.points.push_back({point[0], point[1], point[2]});
  for (const auto face : wrap.faces()) {
    int* corner = surface.triangles.emplace_back().data();
    for (const auto vertex : vertices_around_face(wrap.halfedge(face), wrap)) {
      *corner++ = static_cast<int>(vertex.idx());
    }
  }
  return surface;
} catch (const std::logic_error&) {
  // CGAL's failure exceptions derive from `std::logic_error`; others, such as a failed allocation,
  // still reach the caller.
  return std::nullopt;
}

}  // namespace vkm
