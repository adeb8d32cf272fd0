#pragma once

#include "platform/cloud/VKMCldMultiCell.h"
#include "platform/cloud/VKMCldScan.h"

/// Scans in insertion order. `GetCellCount` counts them and `RemoveCell` detaches one.
class VKM_EXPORT VKMCldSetOfScans final : public VKMCldMultiCell {
  VKM_DECLARE_GEOMETRY(VKMCldSetOfScans, VKMCldMultiCell, 0xd222005)

  bool AddScan(VKMCldScan* scan) { return _list.Add(scan); }
  /// From 1; null out of range.
  VKMCldScan* GetScan(int rank) const { return static_cast<VKMCldScan*>(GetCell(rank)); }

private:
  friend class VKMGeoFactory;
  explicit VKMCldSetOfScans(VKMCldSetOfPoints& pointSet) : VKMCldMultiCell(pointSet) {}
};
