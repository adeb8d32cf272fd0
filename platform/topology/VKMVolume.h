#pragma once

#include "platform/topology/VKMCell.h"

/// A cell of dimension 3, bounded by shells: the outer one, then the cavities.
class VKM_EXPORT VKMVolume : public VKMCell {
  VKM_DECLARE_GEOMETRY(VKMVolume, VKMCell, 0x8013005)

  short GetDimension() const override { return 3; }
  VKMGeometry* GetGeometry() const override { return nullptr; }

  void AddShell(VKMShell* shell);
  VKMShell* GetShell(int rank) const;
};
