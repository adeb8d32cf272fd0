/*
 * Turns a cloud of points into triangles that use the caller's indices. Construction drops
 * repeated points and finds the principal axes; Run then rejects a cloud that is not finite,
 * answers no triangles for one on a line, and leaves the rest to Triangulate of the derived class.
 * One class projects onto the principal plane; the other does so for flat clouds alone and
 * otherwise grows a surface in space.
 */
#include "platform/meshops/polygonize/VKMCloudPolygonizeOper.h"

#include <limits>
#include <set>

#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/cgal/AdvancingFront.h"
#include "platform/meshops/cgal/Delaunay2D.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace {

constexpr int kSecondAxis = 1;
constexpr int kNormalAxis = 2;

}  // namespace

VKMCloudPolygonizeOper::VKMCloudPolygonizeOper(int count, const float* xyz) {
  std::set<VKMMathPoint> seen;
  for (int index = 0; xyz && index < count; ++index) {
    const VKMMathPoint point(xyz + 3 * static_cast<std::size_t>(index));
    _isFinite = _isFinite && point.IsFinite();
    // The first point that is not finite ends the collecting, so none reaches the ordered set,
    // where a NaN would break the ordering.
    if (!_isFinite || !seen.insert(point).second) continue;
    _points.push_back(point);
    _givenIndices.push_back(index);
  }
  _axes = vkm::FindPrincipalAxes(_points);
}

int VKMCloudPolygonizeOper::Run() {
  _triangles.clear();
  if (!_isFinite) return 1;
  if (_points.size() < 3 || !SpreadsAlong(kSecondAxis)) return 0;
  if (!Triangulate(_triangles)) return 1;
  for (auto& triangle : _triangles) {
    // With point 2 a repeat of point 0, the kept indices are 0, 1, 3, and corner 2 becomes 3.
    for (int& corner : triangle) corner = _givenIndices[corner];
  }
  return 0;
}

bool VKMCloudPolygonizeOper::SpreadsAlong(int axis) const {
  // The limit grows with the distance from the origin, as the rounding of float coordinates does:
  // for a magnitude of 1024 it is about 0.00012.
  const double magnitude = _axes.center.AsVector().Norm() + _axes.spreads[0];
  return _axes.spreads[axis] > magnitude * std::numeric_limits<float>::epsilon();
}

bool VKMCloudPolygonizeOper::TriangulateIn(const VKMMathPlane& plane,
                                           std::vector<std::array<int, 3>>& triangles) const {
  std::vector<std::array<double, 2>> projected;
  for (const VKMMathPoint& point : _points) projected.push_back(plane.Project(point).ToArray());
  auto delaunay = vkm::TriangulateDelaunay(projected);
  if (delaunay) triangles = std::move(delaunay->triangles);
  return delaunay.has_value();
}

VKMCloudPolygonizeTo2DOper::VKMCloudPolygonizeTo2DOper(int count, const float* xyz)
    : VKMCloudPolygonizeOper(count, xyz), _plane(_axes.Plane()) {}

bool VKMCloudPolygonizeTo2DOper::Triangulate(std::vector<std::array<int, 3>>& triangles) const {
  return TriangulateIn(_plane, triangles);
}

VKMCloudPolygonizeTo3DOper::VKMCloudPolygonizeTo3DOper(int count, const float* xyz,
                                                       const VKMMathBox&)
    : VKMCloudPolygonizeOper(count, xyz) {}

bool VKMCloudPolygonizeTo3DOper::Triangulate(std::vector<std::array<int, 3>>& triangles) const {
  if (!SpreadsAlong(kNormalAxis)) return TriangulateIn(_axes.Plane(), triangles);

  std::vector<std::array<double, 3>> coordinates;
  for (const VKMMathPoint& point : _points) coordinates.push_back(point.ToArray());
  auto surface = vkm::ReconstructByAdvancingFront(coordinates);
  if (!surface) return false;
  // The front grows from a seed that the order of the points chooses, and a closed piece may come
  // out facing its inside: it is turned to face out of its matter.
  const VKMRef<VKMIPolyMesh> mesh = vkm::MakePolyMesh(vkm::IndexedMesh{_points, *surface});
  // Only the corners in surface are turned, not the mesh made from them. The turns number
  // triangles from 1, and swapping two corners reverses the winding.
  if (const auto turns = vkm::OutwardTurns(mesh->Store())) {
    for (const int triangle : *turns) {
      auto& corners = (*surface)[triangle - 1];
      std::swap(corners[1], corners[2]);
    }
  }
  triangles = std::move(*surface);
  return true;
}
