// Turns closed meshes so that they face out of the matter that they bound.

#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/poly/VKMPolyExactArithmetic.h"
#include "platform/poly/VKMPolyPointInPolyhedronOper.h"
#include "toolbox/mesh/MassProperties.h"
#include "toolbox/mesh/MeshPieces.h"

namespace {

constexpr int kExactMode = 2;

vkm::MassProperties MeasureFromOutside(const VKMCldPolygon& mesh, bool onlyActive) {
  const VKMMathBox box = mesh.GetBoundingBox();
  return vkm::MeasureMesh(mesh, box.GetHigh() + box.GetDiagonal(), onlyActive);
}

/// Positive when the mesh faces inwards. Hidden triangles count: without them a closed mesh would
/// have no volume to tell its sides by.
double SignedVolume(const VKMCldPolygon& mesh) { return MeasureFromOutside(mesh, false).volume; }

/// The same for a mesh that is one closed connected piece.
double SignedPieceVolume(const VKMCldPolygon& piece) {
  const VKMMathBox box = piece.GetBoundingBox();
  return vkm::ClosedPieceVolume(piece, box.GetHigh() + box.GetDiagonal());
}

/// Judged by the first corner of `piece` that is not on the shell, since pieces may touch.
bool LiesOutside(const VKMCldPolygon& piece, const VKMCldPolygon& shell) {
  using Test = VKMPolyPointInPolyhedronOper;
  const VKMPolyExactArithmetic exact(kExactMode);
  const VKMRef<VKMIPolyMesh> view = shell.GetPolyMesh();
  for (int triangle = 1; triangle <= piece.GetTriangleCount(); ++triangle) {
    for (const VKMMathPoint& corner : piece.GetCornerPoints(triangle)) {
      const Test::Side side = Test(exact).IsInside(*view, corner);
      if (side != Test::kOnSurface) return side == Test::kOutside;
    }
  }
  return false;
}

/// A closed piece and those that lie directly inside it.
struct VKMCldNestingNode {
  VKMCldPolygon* mesh;
  VKMMathBox box;
  bool facesInwards;
  std::vector<VKMCldNestingNode*> inner;
};

enum class Nesting { Disjoint, Inside, Around };

/// How `first` lies to `second`. Two pieces that each start inside the other count as disjoint.
Nesting NestingOf(const VKMCldNestingNode& first, const VKMCldNestingNode& second) {
  if (!first.box.IsIntersecting(second.box)) return Nesting::Disjoint;
  const bool isFirstOut = LiesOutside(*first.mesh, *second.mesh);
  const bool isSecondOut = LiesOutside(*second.mesh, *first.mesh);
  if (isFirstOut == isSecondOut) return Nesting::Disjoint;
  return isFirstOut ? Nesting::Around : Nesting::Inside;
}

/// Which piece lies inside which. Nothing here recurses: a scan can have very many pieces.
class NestingTree {
public:
  void Insert(VKMCldPolygon& piece, bool facesInwards) {
    VKMCldNestingNode& node =
        _nodes.emplace_back(&piece, piece.GetBoundingBox(), facesInwards, Level());
    Level* level = &_outermost;
    for (std::size_t rank = 0; rank < level->size();) {
      switch (NestingOf(node, *(*level)[rank])) {
        case Nesting::Disjoint:
          ++rank;
          break;
        case Nesting::Inside:
          level = &(*level)[std::exchange(rank, 0)]->inner;
          break;
        case Nesting::Around:
          return Enclose(node, *level, rank);
      }
    }
    level->push_back(&node);
  }

  /// Calls `visit(mesh, facesInwards, isCavity)` for each piece, right before those inside it.
  template <class Visit>
  void ForEach(const Visit& visit) const {
    std::vector<std::pair<const VKMCldNestingNode*, bool>> pending;
    const auto push = [&](const Level& level, bool isCavity) {
      for (auto node = level.rbegin(); node != level.rend(); ++node) {
        pending.emplace_back(*node, isCavity);
      }
    };
    push(_outermost, false);
    while (!pending.empty()) {
      const auto [node, isCavity] = pending.back();
      pending.pop_back();
      visit(*node->mesh, node->facesInwards, isCavity);
      push(node->inner, !isCavity);
    }
  }

private:
  using Level = std::vector<VKMCldNestingNode*>;

  /// `node` takes the place of the piece at `rank`, and takes in the later ones that it meets too.
  static void Enclose(VKMCldNestingNode& node, Level& level, std::size_t rank) {
    const Level later(level.begin() + rank + 1, level.end());
    level.resize(rank + 1);
    node.inner.push_back(std::exchange(level[rank], &node));
    for (VKMCldNestingNode* sibling : later) {
      (NestingOf(*sibling, node) == Nesting::Disjoint ? level : node.inner).push_back(sibling);
    }
  }

  std::deque<VKMCldNestingNode> _nodes;
  Level _outermost;
};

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

  NestingTree tree;
  for (const VKMCldPolygon* mesh : meshes) {
    const vkm::MeshPieces pieces = vkm::PiecesOf(*mesh);
    for (const std::vector<int>& triangles : pieces.pieces) {
      VKMCldPolygon* const piece = mesh->CreateSubMesh(triangles);
      if (!piece) continue;
      const VKMCldPolygon& judged = pieces.isWholeMesh ? *mesh : *piece;
      if (judged.IsClosed() && judged.IsOriented()) {
        tree.Insert(*piece, SignedPieceVolume(judged) > 0);
      } else {
        result->AddCell(piece);
      }
    }
  }
  tree.ForEach([&](VKMCldPolygon& piece, bool facesInwards, bool isCavity) {
    if (facesInwards != isCavity) piece.ReverseAllTriangles();
    result->AddCell(&piece);
  });
  return true;
}
