#pragma once

#include <array>
#include <cstdint>

namespace vkm {

/// Three vertex numbers. Side k runs from corner k to corner (k + 1) mod 3.
using TriangleCorners = std::array<int, 3>;
/// Two vertex numbers.
using MeshEdge = std::array<int, 2>;

/// The same number for both directions of an edge. For equal ends it names the vertex.
constexpr std::uint64_t UndirectedKey(int vertexA, int vertexB) {
  const int low = vertexA < vertexB ? vertexA : vertexB;
  const int high = vertexA < vertexB ? vertexB : vertexA;
  return static_cast<std::uint64_t>(low) << 32U | static_cast<std::uint32_t>(high);
}

constexpr int NextCorner(int corner) { return corner == 2 ? 0 : corner + 1; }
constexpr int PreviousCorner(int corner) { return corner == 0 ? 2 : corner - 1; }

/// The first corner that is `vertex`, or -1.
constexpr int CornerOf(const TriangleCorners& corners, int vertex) {
  return corners[0] == vertex ? 0 : corners[1] == vertex ? 1 : corners[2] == vertex ? 2 : -1;
}

/// The side that joins two different vertices, given in either order, or -1.
constexpr int SideOf(const TriangleCorners& corners, int vertexA, int vertexB) {
  const int corner = CornerOf(corners, vertexA);
  if (corner < 0) return -1;
  if (corners[NextCorner(corner)] == vertexB) return corner;
  return corners[PreviousCorner(corner)] == vertexB ? PreviousCorner(corner) : -1;
}

/// The corner that is neither of two vertices, or 0.
constexpr int OppositeVertex(const TriangleCorners& corners, int vertexA, int vertexB) {
  for (const int vertex : corners) {
    if (vertex != vertexA && vertex != vertexB) return vertex;
  }
  return 0;
}

constexpr bool RepeatsVertex(const TriangleCorners& corners) {
  return corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0];
}

constexpr TriangleCorners Reversed(const TriangleCorners& corners) {
  return {corners[0], corners[2], corners[1]};
}

/// The corners with `replacement` wherever they had `vertex`.
constexpr TriangleCorners WithVertexReplaced(TriangleCorners corners, int vertex, int replacement) {
  for (int& corner : corners) {
    if (corner == vertex) corner = replacement;
  }
  return corners;
}

}  // namespace vkm
