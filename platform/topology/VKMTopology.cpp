#include "platform/topology/VKMTopology.h"

#include <algorithm>
#include <unordered_set>

#include "platform/topology/Topology.h"

namespace {

template <class Cell>
std::vector<Cell*> Typed(const VKMCellHashTable& cells) {
  std::vector<Cell*> typed;
  typed.reserve(cells.Size());
  for (VKMCell* cell : cells) typed.push_back(static_cast<Cell*>(cell));
  return typed;
}

}  // namespace

VKMCellHashTable VKMTopology::GetCellHashTable(short dimension) const {
  VKMCellHashTable cells;
  GatherCells(dimension, cells);
  return cells;
}

void VKMTopology::GetAllCells(VKMListPtrVKMCell& cells, short dimension) const {
  cells = VKMListPtrVKMCell(Typed<VKMCell>(GetCellHashTable(dimension)));
}

std::vector<VKMVertex*> VKMTopology::GetAllVertices() const {
  return Typed<VKMVertex>(GetCellHashTable(0));
}

std::vector<VKMEdge*> VKMTopology::GetAllEdges() const {
  return Typed<VKMEdge>(GetCellHashTable(1));
}

std::vector<VKMFace*> VKMTopology::GetAllFaces() const {
  return Typed<VKMFace>(GetCellHashTable(2));
}

bool VKMTopology::Reaches(const VKMCell* cell) const {
  return cell && GetCellHashTable(cell->GetDimension()).Contains(const_cast<VKMCell*>(cell));
}

std::vector<vkm::Oriented<VKMFace>> VKMTopology::GetOrientedFaces() const {
  std::vector<vkm::Oriented<VKMFace>> faces;
  GatherFaces(faces);
  std::unordered_set<const VKMFace*> seen;
  std::erase_if(faces, [&](const auto& face) { return !seen.insert(face.cell).second; });
  return faces;
}

short VKMTopology::GetFaceSense(const VKMFace* face) const {
  std::vector<vkm::Oriented<VKMFace>> faces;
  GatherFaces(faces);
  const auto found = std::ranges::find(faces, face, &vkm::Oriented<VKMFace>::cell);
  return found == faces.end() ? vkm::kUnknownOrientation : found->orientation;
}

std::vector<vkm::Oriented<VKMFace>> VKMTopology::GetFacesAt(const VKMCell* cell) const {
  std::vector<vkm::Oriented<VKMFace>> found;
  if (!cell || cell->GetDimension() > 1) return found;
  for (VKMFace* face : GetAllFaces()) {
    if (cell->GetDimension() == 0) {
      if (face->Reaches(cell)) found.push_back({face, vkm::kForward});
      continue;
    }
    for (int rank = 1; rank <= face->GetNbLoops(); ++rank) {
      for (const auto& use : face->GetLoop(rank)->GetCells()) {
        if (use.cell == cell) found.push_back({face, use.orientation});
      }
    }
  }
  return found;
}

VKMMathBox VKMTopology::GetBoundingBox() const {
  VKMMathBox box;
  for (short dimension = 0; dimension <= 2; ++dimension) {
    for (const VKMCell* cell : GetCellHashTable(dimension)) box.AddInside(cell->GetBoundingBox());
  }
  return box;
}
