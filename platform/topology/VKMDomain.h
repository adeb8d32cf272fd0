#pragma once

#include <span>
#include <vector>

#include "platform/topology/VKMCell.h"

/// An ordered set of oriented cells: a wire, a loop, a shell, a lump or a lone vertex. `VKMBody`
/// makes them. For removal, a domain uses its cells.
class VKM_EXPORT VKMDomain : public VKMTopology {
  VKM_DECLARE_GEOMETRY(VKMDomain, VKMTopology, 0x8110004)

  short GetDimension() const override;

  /// Appends a cell; a negative orientation is -1, any other +1. Null is ignored.
  void AddCell(VKMCell* cell, short orientation = vkm::kForward);

  /// The domain's own cells, in insertion order. A loop lists a seam edge twice;
  /// `GetCellHashTable` lists it once.
  int GetNbCells() const { return static_cast<int>(_cells.size()); }
  VKMCell* GetCell(int rank, short* orientation = nullptr) const;
  std::span<const vkm::Oriented<VKMCell>> GetCells() const { return _cells; }

  /// The orientation of one of the domain's own cells. A lump also answers for a face, with its
  /// orientation in its shell. Any other cell gives `vkm::kUnknownOrientation`.
  short GetCellOrientation(const VKMCell* cell) const;

protected:
  VKMDomain() = default;

  void GatherCells(short dimension, VKMCellHashTable& cells) const override;
  void GatherFaces(std::vector<vkm::Oriented<VKMFace>>& faces) const override;

private:
  std::vector<vkm::Oriented<VKMCell>> _cells;
};

/// A domain of one vertex, as a point body has.
class VKM_EXPORT VKMVertexDomain : public VKMDomain {
  VKM_DECLARE_GEOMETRY(VKMVertexDomain, VKMDomain, 0x8115005)
};
