// Domains in general, and each kind of them.

#include "platform/topology/VKMDomain.h"

#include <algorithm>
#include <unordered_set>

#include "platform/math/VKMTolerance.h"
#include "platform/topology/Topology.h"
#include "platform/topology/internal/Ranks.h"

short VKMDomain::GetDimension() const {
  short dimension = -1;
  for (const auto& use : _cells) dimension = std::max(dimension, use.cell->GetDimension());
  return dimension;
}

void VKMDomain::AddCell(VKMCell* cell, short orientation) {
  if (!cell) return;
  _cells.push_back({cell, orientation < 0 ? vkm::kReversed : vkm::kForward});
  Use(cell);
}

VKMCell* VKMDomain::GetCell(int rank, short* orientation) const {
  const vkm::Oriented<VKMCell> use = vkm::AtRank(_cells, rank);
  if (orientation) *orientation = use.cell ? use.orientation : vkm::kUnknownOrientation;
  return use.cell;
}

short VKMDomain::GetCellOrientation(const VKMCell* cell) const {
  // The first use wins: a seam edge listed at +1 and then at -1 answers +1. Only a face that is
  // not listed itself goes on to GetFaceSense.
  const auto found = std::ranges::find(_cells, cell, &vkm::Oriented<VKMCell>::cell);
  if (found != _cells.end()) return found->orientation;
  const auto* face = dynamic_cast<const VKMFace*>(cell);
  return face ? GetFaceSense(face) : vkm::kUnknownOrientation;
}

void VKMDomain::GatherCells(short dimension, VKMCellHashTable& cells) const {
  for (const auto& [cell, orientation] : _cells) {
    // Vertices are met in the domain's direction, so an edge run backwards gives its end first.
    if (dimension == 0 && orientation < 0 && cell->GetDimension() == 1) {
      // For an edge from A to B this inserts B; the general call below then adds A and ignores the
      // second B, giving B, A.
      if (VKMVertex* entry = static_cast<VKMEdge*>(cell)->GetEndVertex()) cells.Insert(entry);
    }
    GatherCellsOf(*cell, dimension, cells);
  }
}

void VKMDomain::GatherFaces(std::vector<vkm::Oriented<VKMFace>>& faces) const {
  for (const auto& [cell, orientation] : _cells) {
    // A face carries its orientation in this domain, but a volume's faces are passed on without
    // applying the volume's own orientation.
    if (cell->GetDimension() == 2) faces.push_back({static_cast<VKMFace*>(cell), orientation});
    if (cell->GetDimension() == 3) GatherFacesOf(*cell, faces);
  }
}

namespace vkm {

VKMEdge* EdgeChain::GetEdge(int rank, short* orientation) const {
  return dynamic_cast<VKMEdge*>(GetCell(rank, orientation));
}

std::vector<OrientedEdge> EdgeChain::GetEdges() const {
  std::vector<OrientedEdge> edges;
  for (const auto& [cell, orientation] : GetCells()) {
    if (auto* edge = dynamic_cast<VKMEdge*>(cell)) edges.push_back({edge, orientation});
  }
  return edges;
}

VKMVertex* EdgeChain::GetVertex(int rank) const {
  OrientedEdge use;
  // Rank 0 is where the first edge is entered and rank n where edge n is left, so 3 edges have
  // ranks 0 to 3. An edge from A to B used at -1 is entered at B.
  use.cell = GetEdge(rank == 0 ? 1 : rank, &use.orientation);
  if (!use.cell) return nullptr;
  return rank == 0 ? EntryOf(use) : ExitOf(use);
}

bool EdgeChain::IsClosed() const {
  // Positions are compared, so two distinct vertices within the resolution also close the chain.
  // An empty chain has no first vertex and counts as open.
  const VKMVertex* first = GetVertex(0);
  const VKMVertex* last = GetVertex(GetNbEdges());
  return first && last &&
         first->GetPosition().DistanceTo(last->GetPosition()) <= GetTolerance().GetResolution();
}

}  // namespace vkm

void VKMShell::AddFace(VKMFace* face, short sense) { AddCell(face, sense); }

VKMFace* VKMShell::GetFace(int rank, short* sense) const {
  return dynamic_cast<VKMFace*>(GetCell(rank, sense));
}

bool VKMShell::IsClosed() const {
  std::unordered_set<const VKMCell*> unpaired;
  bool hasEdges = false;
  for (const VKMFace* face : GetAllFaces()) {
    for (int rank = 1; rank <= face->GetNbLoops(); ++rank) {
      for (const auto& use : face->GetLoop(rank)->GetCells()) {
        hasEdges = true;
        // Each use toggles the edge, so the set keeps those used an odd number of times. A cube's
        // 12 edges are each met twice and leave it empty. Matching is by pointer, so adjoining
        // faces must share the edge itself.
        if (!unpaired.insert(use.cell).second) unpaired.erase(use.cell);
      }
    }
  }
  // An empty set alone is not enough, because a shell without edges leaves it empty too.
  return hasEdges && unpaired.empty();
}

void VKMLump::AddVolume(VKMVolume* volume) { AddCell(volume); }

VKMVolume* VKMLump::GetVolume(int rank) const { return dynamic_cast<VKMVolume*>(GetCell(rank)); }
