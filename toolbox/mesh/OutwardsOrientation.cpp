// Turns closed meshes so that they face out of the matter that they bound.

#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "toolbox/mesh/MassProperties.h"
#include "toolbox/mesh/MeshPieces.h"

namespace {

vkm::MassProperties MeasureFromOutside(const VKMCldPolygon& mesh, bool onlyActive) {
  const VKMMathBox box = mesh.GetBoundingBox();
  return vkm::MeasureMesh(mesh, box.GetHigh() + box.GetDiagonal(), onlyActive);
}

/// Positive when the mesh faces inwards. Hidden triangles count: without them a closed mesh would
/// have no volume to tell its sides by.
double SignedVolume(const VKMCldPolygon& mesh) { return MeasureFromOutside(mesh, false).volume; }

/// A closed piece of the body, with the store that its side is read in: the mesh's own when the
/// piece is the whole mesh, whose neighbours are then known already.
struct ClosedPiece {
  VKMCldPolygon* piece;
  const vkm::TriangleStore* store;
  std::vector<int> triangles;
};

/// Each piece right before those directly inside it, the outermost and the pieces inside one
/// piece in the order given.
std::vector<int> NestingOrder(std::span<const vkm::ShellPlacement> placements) {
  std::vector<std::vector<int>> inner(placements.size() + 1);
  for (int shell = 0; shell < std::ssize(placements); ++shell) {
    inner[placements[shell].enclosing + 1].push_back(shell);
  }
  std::vector<int> order;
  std::vector<int> pending(inner[0].rbegin(), inner[0].rend());
  while (!pending.empty()) {
    const int shell = pending.back();
    pending.pop_back();
    order.push_back(shell);
    pending.insert(pending.end(), inner[shell + 1].rbegin(), inner[shell + 1].rend());
  }
  return order;
}

}  // namespace

bool VKMCldPolygonServices::OutwardsOrientation(VKMCldPolygon* mesh, unsigned char check) {
  if (!mesh || !mesh->IsClosed() || !mesh->IsOriented() || mesh->GetBoundingBox().IsEmpty()) {
    return false;
  }
  if (check) {
    const vkm::MassProperties active = MeasureFromOutside(*mesh, true);
    if (active.zoneCount != 1 || active.closedZoneCount != 1) return false;
  }
  const double volume = SignedVolume(*mesh);
  if (!std::isfinite(volume)) return false;
  if (volume > 0) mesh->ReverseAllTriangles();
  return true;
}

bool VKMCldPolygonServices::OutwardsOrientation(VKMCldBody* body, VKMCldBody*& oriented) {
  const auto meshes = body ? body->GetMeshes() : std::vector<VKMCldPolygon*>();
  if (meshes.empty()) return false;
  VKMCldBody* const result = body->GetFactory()->CreateCldBody(body);
  oriented = result;
  if (!result) return false;
  std::putchar('\n');

  std::vector<ClosedPiece> closed;
  for (const VKMCldPolygon* mesh : meshes) {
    const vkm::MeshPieces pieces = vkm::PiecesOf(*mesh);
    for (const std::vector<int>& triangles : pieces.pieces) {
      VKMCldPolygon* const piece = mesh->CreateSubMesh(triangles);
      if (!piece) continue;
      const VKMCldPolygon& judged = pieces.isWholeMesh ? *mesh : *piece;
      if (judged.IsClosed() && judged.IsOriented()) {
        closed.push_back({piece, &judged.GetTriangleStore(),
                          pieces.isWholeMesh ? triangles : piece->GetTriangleStore().Triangles()});
      } else {
        result->AddCell(piece);
      }
    }
  }
  std::vector<vkm::Shell> shells;
  for (const ClosedPiece& piece : closed) shells.push_back({piece.store, piece.triangles});
  const std::vector<vkm::ShellPlacement> placements = vkm::PlaceShells(shells);
  for (const int shell : NestingOrder(placements)) {
    if (placements[shell].turns) closed[shell].piece->ReverseAllTriangles();
    result->AddCell(closed[shell].piece);
  }
  return true;
}
