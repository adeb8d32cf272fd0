#include "meshedit/holes/PartialFill.h"

#include "VKMPolyMesh_FillBridge.h"
#include "platform/meshops/borders/VKMPolyGetHolesOper.h"

namespace vkm::holes {
namespace {

struct ChainPlace {
  int position = 0;
  bool sameDirection = true;
};

/// The vertex `offset` places from `position`, going round the loop.
int Cyclic(const VKMRawCollint& loop, int position, int offset) {
  return loop[(position - 1 + offset + loop.Size()) % loop.Size() + 1];
}

/// Where a chain starts in a loop, judged by its first two vertices.
std::optional<ChainPlace> RetrieveSubLoop(const VKMRawCollint& chain, const VKMRawCollint& loop) {
  if (chain.Size() < 2 || chain.Size() > loop.Size()) return std::nullopt;
  const int position = loop.Locate(chain[1]);
  if (position == 0) return std::nullopt;
  if (Cyclic(loop, position, 1) == chain[2]) return ChainPlace{position, true};
  if (Cyclic(loop, position, -1) == chain[2]) return ChainPlace{position, false};
  return std::nullopt;
}

/// The loop from the start of a chain on, in the chain's direction.
VKMRawCollint ReorderLoop(const VKMRawCollint& loop, const ChainPlace& start) {
  VKMRawCollint result;
  for (int offset = 0; offset < loop.Size(); ++offset) {
    result.Append(Cyclic(loop, start.position, start.sameDirection ? offset : -offset));
  }
  return result;
}

/// `abutments` are the ring's vertices for the bridge's first four.
void AddBridge(VKMIPolyMesh& ring, const VKMIPolyMesh& bridge, VKMRawCollint abutments) {
  VKMRawCollint inRing = std::move(abutments);
  for (int vertex = inRing.Size() + 1; vertex <= bridge.GetNbVertices(); ++vertex) {
    inRing.Append(ring.AddVertex(bridge.GetVertexPosition(vertex)));
  }
  for (const int triangle : bridge.GetTriangles()) {
    const auto [a, b, c] = bridge.GetTriangleVertices(triangle);
    ring.AddTriangle(inRing[a], inRing[b], inRing[c]);
  }
}

}  // namespace

std::optional<VKMRawCollint> IsAPartialFill(const VKMIPolyMesh& ring, int loopSize) {
  VKMPolyGetHolesOper finder(ring);
  if (ring.GetNbTriangles() < 2 || FAILED(finder.Run()) || finder.GetNbHoles() != 1) {
    return std::nullopt;
  }
  VKMRawCollint border = finder.GetHole(1);
  if (loopSize >= border.Size()) return std::nullopt;
  return border;
}

std::optional<VKMRawCollint> CloseChain(VKMIPolyMesh& ring, const VKMRawCollint& border,
                                        const VKMRawCollint& chain, float tangentRatio,
                                        VKMHWBScaleCategory scale) {
  const std::optional<ChainPlace> start = RetrieveSubLoop(chain, border);
  if (!start) return std::nullopt;
  const VKMRawCollint along = ReorderLoop(border, *start);
  const VKMRawCollint before{Cyclic(along, 1, -1), along[1]};
  const VKMRawCollint after{Cyclic(along, chain.Size(), 1), along[chain.Size()]};
  const auto bridge = VKMRef<VKMIPolyMesh>::Adopt(
      VKMPolyMesh_FillBridge::CreateBridge(&ring, before, &ring, after, 0.0, tangentRatio, scale));
  if (!bridge) return std::nullopt;
  AddBridge(ring, *bridge, {before[1], before[2], after[1], after[2]});

  VKMPolyGetHolesOper finder(ring);
  if (FAILED(finder.Run()) || finder.GetNbHoles() < 2) return std::nullopt;
  for (int number = 1; number <= finder.GetNbHoles(); ++number) {
    const VKMRawCollint hole = finder.GetHole(number);
    if (hole.Locate(chain[1]) == 0) continue;
    // Callers merge by number, so a patch that does not start with the chain is no result.
    const std::optional<ChainPlace> place = RetrieveSubLoop(chain, hole);
    if (!place) return std::nullopt;
    VKMRawCollint closed = ReorderLoop(hole, *place);
    if (!std::equal(chain.begin(), chain.end(), closed.begin())) return std::nullopt;
    return closed;
  }
  return std::nullopt;
}

}  // namespace vkm::holes
