/*
 * Hands the stored points to the Delaunay code and flattens its answer; a failed run leaves the
 * earlier triangles and boundary as they were.
 */
#include "platform/meshops/planar/VKMM2DDelaunayMesher.h"

#include <algorithm>

#include "platform/meshops/cgal/Delaunay2D.h"

VKMM2DDelaunayMesher* VKMM2DDelaunayMesher::CreateOperator(int count, const double* xy) {
  auto* mesher = new VKMM2DDelaunayMesher;
  for (int i = 0; xy && i < count; ++i) mesher->_points.push_back({xy[2 * i], xy[2 * i + 1]});
  return mesher;
}

int VKMM2DDelaunayMesher::Run() {
  const auto triangulation = vkm::TriangulateDelaunay(_points);
  if (!triangulation || triangulation->triangles.empty()) return 1;

  _triangles.clear();
  for (const auto& triangle : triangulation->triangles) {
    for (const int index : triangle) _triangles.push_back(kIndexFactor * index);
  }
  _boundary = triangulation->hull;
  // The first index keeps its place: 0, 5, 7, 2 becomes 0, 2, 7, 5.
  if (_boundary.back() < _boundary[1]) std::reverse(_boundary.begin() + 1, _boundary.end());
  return 0;
}
