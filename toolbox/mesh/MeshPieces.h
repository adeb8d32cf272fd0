#pragma once

#include <vector>

class VKMCldPolygon;

namespace vkm {

/// The connected pieces of a mesh, as `TriangleStore::ConnectedPieces` gives them.
struct MeshPieces {
  std::vector<std::vector<int>> pieces;
  /// One piece that uses every point of the mesh. The mesh made of that piece holds the mesh's
  /// points and triangles in their order, so it measures, and is closed or oriented, as the mesh
  /// is, and its neighbours need not be found again to tell.
  bool isWholeMesh = false;
};

/// The pieces of the valid triangles, active or not, each in increasing order.
MeshPieces PiecesOf(const VKMCldPolygon& mesh);

}  // namespace vkm
