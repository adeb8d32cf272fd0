/*
 * Answers the curvature estimator's questions about points, triangles and neighbours straight from
 * a triangle store, keeping no copy of its own.
 */
#include "platform/meshops/curvature/CurvatureMesh.h"

#include <algorithm>
#include <utility>

#include "platform/poly/TriangleStore.h"

namespace vkm {

int CurvatureMesh::GetNbPoints() const { return _store.Vertices().MaxVertexNumber(); }

void CurvatureMesh::GetPoint(int point, double xyz[3]) const {
  _store.Vertices().VertexPosition(point).CopyTo(xyz);
}

int CurvatureMesh::GetNbTriangles() const { return _store.MaxTriangleNumber(); }

void CurvatureMesh::GetTriangle(int triangle, int vertices[3], bool& isOriented) const {
  std::ranges::copy(_store.Corners(triangle), vertices);
  isOriented = _store.OrientationFlag(triangle);
}

void CurvatureMesh::GetOrientedTriangle(int triangle, int vertices[3], int neighbours[3]) const {
  bool isOriented = true;
  GetTriangle(triangle, vertices, isOriented);
  std::ranges::copy(_store.Neighbours(triangle), neighbours);
  if (isOriented) return;
  // Corners (a, b, c) have neighbours across ab, bc and ca. Reversed to (a, c, b), the sides are
  // ac, cb and ba, so the outer neighbours trade places and the middle one stays.
  std::swap(vertices[1], vertices[2]);
  std::swap(neighbours[0], neighbours[2]);
}

void CurvatureMesh::GetTrianglesAround(int point, VKMRawCollint& triangles) const {
  triangles = VKMRawCollint(_store.TrianglesAround(point));
}

void CurvatureMesh::GetEdgeTriangles(int pointA, int pointB, int& first, int& second) const {
  std::vector<int> triangles = _store.TrianglesOfEdge(pointA, pointB);
  // Pads with 0 where the edge has fewer than two triangles, and drops those past the second.
  triangles.resize(2);
  first = triangles[0];
  second = triangles[1];
}

int CurvatureMesh::GetTrianglesAround(int point, int*& triangles) const {
  const std::vector<int> around = _store.TrianglesAround(point);
  // The caller owns the array and frees it with `delete[]`.
  triangles = around.empty() ? nullptr : new int[around.size()];
  std::ranges::copy(around, triangles);
  return static_cast<int>(around.size());
}

}  // namespace vkm
