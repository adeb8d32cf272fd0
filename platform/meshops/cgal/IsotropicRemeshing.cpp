#include "platform/meshops/cgal/IsotropicRemeshing.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vkm {
namespace {

namespace pmp = CGAL::Polygon_mesh_processing;

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Vector = Kernel::Vector_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Vertex = Mesh::Vertex_index;
using EdgeFlags = Mesh::Property_map<Mesh::Edge_index, bool>;
using VertexFlags = Mesh::Property_map<Vertex, bool>;
using Tree =
    CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CGAL::AABB_face_graph_triangle_primitive<Mesh>>>;

constexpr int kIterations = 5;
/// A relaxing move is halved while it spoils a triangle, and dropped below this share.
constexpr double kSmallestMoveShare = 0.03;

Vector FaceCross(const Mesh& mesh, Mesh::Halfedge_index side) {
  const Point& a = mesh.point(mesh.source(side));
  const Point& b = mesh.point(mesh.target(side));
  const Point& c = mesh.point(mesh.target(mesh.next(side)));
  return CGAL::cross_product(b - a, c - a);
}

/// Moves each vertex off borders and features towards the centroid of its neighbours, within
/// the plane of its triangles. A move that turns a triangle over or leaves it without area is
/// shortened, then dropped, so that no triangle around a moved vertex ends without a normal.
void RelaxTangentially(Mesh& mesh, const EdgeFlags& isFeature, const VertexFlags& isCorner) {
  std::vector<std::pair<Vertex, Point>> targets;
  for (const Vertex vertex : mesh.vertices()) {
    if (isCorner[vertex] || mesh.is_border(vertex, false) || mesh.is_isolated(vertex)) continue;
    Vector sum = CGAL::NULL_VECTOR;
    Vector normal = CGAL::NULL_VECTOR;
    int count = 0;
    bool isFree = true;
    for (const auto side : CGAL::halfedges_around_target(vertex, mesh)) {
      isFree = isFree && !isFeature[mesh.edge(side)];
      sum = sum + (mesh.point(mesh.source(side)) - CGAL::ORIGIN);
      ++count;
      if (!mesh.is_border(side)) normal = normal + FaceCross(mesh, side);
    }
    const double normalLength = std::sqrt(normal.squared_length());
    if (!isFree || count == 0 || !(normalLength > 0)) continue;
    const Vector unit = normal / normalLength;
    const Vector toCentroid = (CGAL::ORIGIN + sum / count) - mesh.point(vertex);
    targets.emplace_back(vertex, mesh.point(vertex) + (toCentroid - (toCentroid * unit) * unit));
  }

  std::vector<std::pair<Mesh::Halfedge_index, Vector>> before;
  for (const auto& [vertex, target] : targets) {
    before.clear();
    for (const auto side : CGAL::halfedges_around_target(vertex, mesh)) {
      if (!mesh.is_border(side)) before.emplace_back(side, FaceCross(mesh, side));
    }
    const Point start = mesh.point(vertex);
    const Vector move = target - start;
    const auto isSound = [&] {
      return std::ranges::all_of(before, [&](const auto& face) {
        const Vector after = FaceCross(mesh, face.first);
        return after != CGAL::NULL_VECTOR && after * face.second > 0;
      });
    };
    double share = 1.0;
    for (mesh.point(vertex) = target; !isSound() && share > kSmallestMoveShare; share /= 2) {
      mesh.point(vertex) = start + (share / 2) * move;
    }
    if (!isSound()) mesh.point(vertex) = start;
  }
}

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

  // The remeshing's own relaxation fails on a vertex whose triangles all lose their area, which
  // its collapses can leave on a scan: relax here instead, between its rounds, and project on the
  // surface as it was given.
  const Mesh input = mesh;
  Tree tree(faces(input).first, faces(input).second, input);
  tree.accelerate_distance_queries();
  const auto onInput = [&](Vertex vertex) { return tree.closest_point(mesh.point(vertex)); };
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    if (iteration > 0) RelaxTangentially(mesh, isFeature, isCorner);
    pmp::isotropic_remeshing(faces(mesh), edgeLength, mesh,
                             CGAL::parameters::number_of_iterations(1)
                                 .number_of_relaxation_steps(0)
                                 .projection_functor(onInput)
                                 .edge_is_constrained_map(isFeature)
                                 .vertex_is_constrained_map(isCorner));
  }
  return ToArrays(mesh, isFeature);
} catch (const std::logic_error&) {
  return std::nullopt;
}

}  // namespace vkm
