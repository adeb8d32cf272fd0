// Cells in general, and the two kinds that add little: vertices and volumes.

#include "platform/topology/VKMCell.h"

#include "platform/geometry/VKMPoint.h"
#include "platform/topology/Topology.h"
#include "platform/topology/internal/Ranks.h"

VKMDomain* VKMCell::GetDomain(int rank) const { return vkm::AtRank(_boundary, rank); }

void VKMCell::AddBoundary(VKMDomain* domain) {
  if (!domain) return;
  _boundary.push_back(domain);
  Use(domain);
}

// A cell contributes itself when its own dimension is asked for, and goes down to its boundary
// only for a lower one. A face asked for 1 passes the call to its loops, and asked for 3 adds
// nothing.
void VKMCell::GatherCells(short dimension, VKMCellHashTable& cells) const {
  if (dimension == GetDimension()) cells.Insert(const_cast<VKMCell*>(this));
  if (dimension >= GetDimension()) return;
  for (const VKMDomain* domain : _boundary) GatherCellsOf(*domain, dimension, cells);
}

void VKMCell::GatherFaces(std::vector<vkm::Oriented<VKMFace>>& faces) const {
  for (const VKMDomain* domain : _boundary) GatherFacesOf(*domain, faces);
}

VKMGeometry* VKMVertex::GetGeometry() const { return _point; }

void VKMVertex::SetPoint(VKMMacroPoint* point) { ReplaceUse(_point, point); }

VKMMathPoint VKMVertex::GetPosition() const {
  return _point ? _point->GetMathPoint() : VKMMathPoint();
}

// A macro point that holds no points gives the same default box as a missing one; otherwise one
// position serves as both corners.
VKMMathBox VKMVertex::GetBoundingBox() const {
  if (!_point || _point->GetPoints().empty()) return {};
  return {GetPosition(), GetPosition()};
}

void VKMVolume::AddShell(VKMShell* shell) { AddBoundary(shell); }

// The cast relies on AddShell being the way a volume's boundary is filled.
VKMShell* VKMVolume::GetShell(int rank) const { return static_cast<VKMShell*>(GetDomain(rank)); }
