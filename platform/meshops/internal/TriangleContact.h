#pragma once

#include <array>

#include "platform/poly/TriangleStore.h"

namespace vkm {

/// A triangle of a mesh, with what is needed to intersect it.
struct MeshTriangle {
  MeshTriangle(const TriangleStore& store, int triangle)
      : number(triangle),
        corners(store.Corners(triangle)),
        points(store.CornerPositions(triangle)) {}

  /// Exact; false for one that is not finite.
  bool HasArea() const;
  /// Twice the area long, following the stored order.
  VKMMathVector Normal() const { return Cross(points[1] - points[0], points[2] - points[0]); }

  int number;
  TriangleCorners corners;
  std::array<VKMMathPoint, 3> points;
};

/// Whether every corner of a valid triangle is finite.
bool HasFiniteTriangles(const TriangleStore& store);

/// A point that two meshes have in common.
struct ContactPoint {
  /// The smallest element of each mesh that holds the point: a vertex twice, the ends of an edge in
  /// increasing order, or 0 and a triangle.
  std::array<MeshEdge, 2> elements;
  VKMMathPoint position;
};

/// What two triangles have in common: nothing, a point or a segment.
struct TriangleContact {
  bool isCoplanar = false;  ///< No points are given then, whether they overlap or not.
  int count = 0;
  std::array<ContactPoint, 2> points;
};

/// Decides exactly, and rounds only the positions. Both triangles have area.
TriangleContact Intersect(const MeshTriangle& first, const MeshTriangle& second);

}  // namespace vkm
