/*
 * Takes the pieces from the mesh's triangle store and looks at the points only when there is
 * exactly one piece, so a mesh without pieces is never whole.
 */
#include "toolbox/mesh/MeshPieces.h"

#include <algorithm>

#include "platform/cloud/VKMCldPolygon.h"

vkm::MeshPieces vkm::PiecesOf(const VKMCldPolygon& mesh) {
  MeshPieces result{.pieces = mesh.GetTriangleStore().ConnectedPieces()};
  result.isWholeMesh = result.pieces.size() == 1 &&
                       std::ranges::all_of(mesh.GetPositions(),
                                           [&](int vertex) { return mesh.IsVertexUsed(vertex); });
  return result;
}
