/*
 * Keeps a triangle mesh in CGAL's structure, to be sliced across y or corefined with another.
 */
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include <iterator>
#include <vector>

#include "benchmarks/peers/MeshCutting.h"

namespace vkm::peers {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Defined here so that users of the header need no CGAL.
struct CgalMesh::Impl {
  Mesh mesh;
};

CgalMesh::CgalMesh(std::span<const std::array<double, 3>> points,
                   std::span<const std::array<int, 3>> triangles)
    : _impl(std::make_unique<Impl>()) {
  using Vertex = Mesh::Vertex_index;
  for (const auto& [x, y, z] : points) _impl->mesh.add_vertex({x, y, z});
  for (const auto& [a, b, c] : triangles) _impl->mesh.add_face(Vertex(a), Vertex(b), Vertex(c));
}

// Defaulted where Impl is complete, as unique_ptr needs in order to delete it.
CgalMesh::~CgalMesh() = default;

int CgalMesh::Slice(std::span<const double> heights) const {
  // Setting up the slicer builds its search tree, a cost that all heights of one call share.
  const CGAL::Polygon_mesh_slicer<Mesh, Kernel> slicer(_impl->mesh);
  std::vector<std::vector<Kernel::Point_3>> polylines;
  for (const double height : heights) {
    // The plane is y - height = 0, so a height of 2.5 cuts at y = 2.5.
    slicer(Kernel::Plane_3(0, 1, 0, -height), std::back_inserter(polylines));
  }
  return static_cast<int>(polylines.size());
}

// Both meshes keep their new edges, so later calls work on the refined ones.
void CgalMesh::Corefine(CgalMesh& other) {
  CGAL::Polygon_mesh_processing::corefine(_impl->mesh, other._impl->mesh);
}

}  // namespace vkm::peers
