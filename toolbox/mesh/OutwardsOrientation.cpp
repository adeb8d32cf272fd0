// Turns closed meshes so that they face out of the matter that they bound.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/base/VKMHWBOutput.h"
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

/// Each piece right before those directly inside it. Pieces at one level go by the earliest piece
/// that each holds or is, so that a piece met after those it holds takes the place of the first.
std::vector<int> NestingOrder(std::span<const vkm::ShellPlacement> placements) {
  const int count = static_cast<int>(placements.size());
  std::vector<int> byDepth(count);
  std::iota(byDepth.begin(), byDepth.end(), 0);
  std::ranges::stable_sort(byDepth, std::greater(),
                           [&](int shell) { return placements[shell].depth; });
  std::vector<int> earliest(count);
  std::iota(earliest.begin(), earliest.end(), 0);
  for (const int shell : byDepth) {
    const int enclosing = placements[shell].enclosing;
    if (enclosing >= 0) earliest[enclosing] = std::min(earliest[enclosing], earliest[shell]);
  }
  std::vector<std::vector<int>> inner(count + 1);
  for (int shell = 0; shell < count; ++shell) {
    inner[placements[shell].enclosing + 1].push_back(shell);
  }
  for (std::vector<int>& level : inner) {
    std::ranges::stable_sort(level, std::less(), [&](int shell) { return earliest[shell]; });
  }
  std::vector<int> order;
  std::vector<bool> isPlaced(count);
  std::vector<int> pending(inner[0].rbegin(), inner[0].rend());
  while (!pending.empty()) {
    const int shell = pending.back();
    pending.pop_back();
    if (isPlaced[shell]) continue;
    isPlaced[shell] = true;
    order.push_back(shell);
    pending.insert(pending.end(), inner[shell + 1].rbegin(), inner[shell + 1].rend());
  }
  // Shells that cross can hold each other round a ring that no outermost one reaches.
  for (int shell = 0; shell < count; ++shell) {
    if (!isPlaced[shell]) order.push_back(shell);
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
  VKMHWBOutput::GetOut() << '\n';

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
