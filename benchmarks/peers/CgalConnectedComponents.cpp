/*
 * Builds a CGAL mesh up front and hands back a function that labels its components, so a caller
 * can time the labelling alone.
 */
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <memory>

#include "benchmarks/peers/ConnectedComponents.h"

namespace vkm::bench {

std::function<int()> CgalComponentCounter(int pointCount,
                                          std::span<const std::array<int, 3>> triangles) {
  using Mesh = CGAL::Surface_mesh<CGAL::Simple_cartesian<double>::Point_3>;
  using Vertex = Mesh::Vertex_index;
  // Shared because std::function needs a closure that can be copied; copies label the same mesh.
  const auto mesh = std::make_shared<Mesh>();
  // No coordinates are set, since connectivity alone decides the components.
  for (int i = 0; i < pointCount; ++i) mesh->add_vertex();
  for (const auto& [a, b, c] : triangles) mesh->add_face(Vertex(a), Vertex(b), Vertex(c));
  const auto labels = mesh->add_property_map<Mesh::Face_index, std::size_t>().first;
  return [mesh, labels] {
    return static_cast<int>(CGAL::Polygon_mesh_processing::connected_components(*mesh, labels));
  };
}

}  // namespace vkm::bench
