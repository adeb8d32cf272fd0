/*
 * Remeshes triangles towards a given edge length with CGAL and turns the outcome back into plain
 * arrays. An exception from the remeshing gives empty arrays.
 */
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

#include <exception>
#include <vector>

#include "benchmarks/peers/Remeshing.h"

namespace vkm::peers {

RemeshedArrays CgalIsotropicRemeshing(std::span<const std::array<double, 3>> points,
                                      std::span<const std::array<int, 3>> triangles,
                                      double edgeLength) {
  using Mesh = CGAL::Surface_mesh<CGAL::Exact_predicates_inexact_constructions_kernel::Point_3>;
  using Vertex = Mesh::Vertex_index;
  Mesh mesh;
  for (const auto& [x, y, z] : points) mesh.add_vertex({x, y, z});
  for (const auto& [a, b, c] : triangles) mesh.add_face(Vertex(a), Vertex(b), Vertex(c));
  RemeshedArrays result;
  try {
    CGAL::Polygon_mesh_processing::isotropic_remeshing(faces(mesh), edgeLength, mesh,
                                                       CGAL::parameters::number_of_iterations(5));
  } catch (const std::exception&) {
    return result;
  }
  // Removed elements keep their indices until this call. Afterwards the indices run without gaps,
  // so a vertex's index is also its place in `result.points`. Without it, a removed vertex 1 would
  // leave triangles naming vertex 2 while that point stood at place 1.
  mesh.collect_garbage();
  for (const Vertex vertex : mesh.vertices()) {
    const auto& point = mesh.point(vertex);
    result.points.push_back({point.x(), point.y(), point.z()});
  }
  for (const auto face : mesh.faces()) {
    // One half-edge gives two corners, and the end of the next one gives the third, in the face's
    // own orientation.
    const auto side = mesh.halfedge(face);
    result.triangles.push_back({static_cast<int>(mesh.source(side)),
                                static_cast<int>(mesh.target(side)),
                                static_cast<int>(mesh.target(mesh.next(side)))});
  }
  return result;
}

}  // namespace vkm::peers
