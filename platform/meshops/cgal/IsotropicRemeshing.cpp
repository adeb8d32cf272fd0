#include "platform/meshops/cgal/IsotropicRemeshing.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

#include <stdexcept>

namespace vkm {
namespace {

namespace pmp = CGAL::Polygon_mesh_processing;

using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Vertex = Mesh::Vertex_index;
using EdgeFlags = Mesh::Property_map<Mesh::Edge_index, bool>;

constexpr int kIterations = 5;

RemeshedSurface ToArrays(const Mesh& mesh, const EdgeFlags& isFeature) {
  RemeshedSurface surface;
  std::vector<int> indexOf(mesh.num_vertices());
  for (const Vertex vertex : mesh.vertices()) {
    indexOf[vertex] = static_cast<int>(surface.points.size());
    const Point& point = mesh.point(vertex);
    surface.points.push_back({point.x(), point.y(), point.z()});
  }
  for (const auto face : mesh.faces()) {
    const auto side = mesh.halfedge(face);
    surface.triangles.push_back({indexOf[mesh.source(side)], indexOf[mesh.target(side)],
                                 indexOf[mesh.target(mesh.next(side))]});
  }
  surface.isOnFeature.resize(surface.points.size());
  for (const auto edge : mesh.edges()) {
    if (!isFeature[edge] && !mesh.is_border(edge)) continue;
    for (const int end : {0, 1}) surface.isOnFeature[indexOf[mesh.vertex(edge, end)]] = true;
  }
  return surface;
}

}  // namespace

std::optional<RemeshedSurface> RemeshIsotropically(std::span<const std::array<double, 3>> points,
                                                   std::span<const std::array<int, 3>> triangles,
                                                   const RemeshingFeatures& features,
                                                   double edgeLength) try {
  const std::vector<std::array<int, 3>> soup(triangles.begin(), triangles.end());
  if (!pmp::is_polygon_soup_a_polygon_mesh(soup)) return std::nullopt;

  Mesh mesh;
  for (const auto& [x, y, z] : points) mesh.add_vertex({x, y, z});
  for (const auto& [a, b, c] : triangles) {
    if (mesh.add_face(Vertex(a), Vertex(b), Vertex(c)) == Mesh::null_face()) return std::nullopt;
  }
  EdgeFlags isFeature = mesh.add_property_map<Mesh::Edge_index, bool>("e:feature", false).first;
  auto isCorner = mesh.add_property_map<Vertex, bool>("v:corner", false).first;
  for (const auto& [from, to] : features.edges) {
    isFeature[mesh.edge(mesh.halfedge(Vertex(from), Vertex(to)))] = true;
  }
  for (const int corner : features.corners) isCorner[Vertex(corner)] = true;

  pmp::isotropic_remeshing(faces(mesh), edgeLength, mesh,
                           CGAL::parameters::number_of_iterations(kIterations)
                               .edge_is_constrained_map(isFeature)
                               .vertex_is_constrained_map(isCorner));
  return ToArrays(mesh, isFeature);
} catch (const std::logic_error&) {
  return std::nullopt;
}

}  // namespace vkm
