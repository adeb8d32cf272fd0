/*
 * Builds a CGAL mesh, finds the hole's border at a given vertex and hands back a function that
 * fills the hole, so the filling can be timed without the preparation.
 */
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

#include <memory>

#include "benchmarks/peers/HoleFilling.h"

namespace vkm::peers {

std::function<int()> CgalHoleFiller(std::span<const std::array<double, 3>> points,
                                    std::span<const std::array<int, 3>> triangles,
                                    int borderVertex) {
  using Mesh = CGAL::Surface_mesh<CGAL::Exact_predicates_inexact_constructions_kernel::Point_3>;
  using Vertex = Mesh::Vertex_index;
  const auto mesh = std::make_shared<Mesh>();
  for (const auto& [x, y, z] : points) mesh->add_vertex({x, y, z});
  for (const auto& [a, b, c] : triangles) mesh->add_face(Vertex(a), Vertex(b), Vertex(c));
  // Stays invalid if no border half-edge ends at the vertex, so the caller must name a vertex on
  // the hole.
  Mesh::Halfedge_index border;
  for (const auto halfedge : halfedges_around_target(Vertex(borderVertex), *mesh)) {
    if (mesh->is_border(halfedge)) border = halfedge;
  }
  // Filling changes the shared mesh and gives `border` a face, so a second call would find no hole
  // there.
  return [mesh, border] {
    std::vector<Mesh::Face_index> faces;
    CGAL::Polygon_mesh_processing::triangulate_refine_and_fair_hole(
        *mesh, border, std::back_inserter(faces), CGAL::Emptyset_iterator());
    return static_cast<int>(faces.size());
  };
}

}  // namespace vkm::peers
