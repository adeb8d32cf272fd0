#pragma once

#include "platform/cloud/VKMCldGrid.h"
#include "platform/cloud/VKMCldMultiCell.h"

/// Grids in insertion order. `GetCellCount` counts them and `RemoveCell` detaches one.
class VKM_EXPORT VKMCldSetOfGrids final : public VKMCldMultiCell {
  VKM_DECLARE_GEOMETRY(VKMCldSetOfGrids, VKMCldMultiCell, 0xd223005)

  bool AddGrid(VKMCldGrid* grid) { return _list.Add(grid); }
  /// From 1; null out of range.
  VKMCldGrid* GetGrid(int rank) const { return static_cast<VKMCldGrid*>(GetCell(rank)); }

private:
  friend class VKMGeoFactory;
  explicit VKMCldSetOfGrids(VKMCldSetOfPoints& pointSet) : VKMCldMultiCell(pointSet) {}
};
