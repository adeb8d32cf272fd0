#pragma once

#include "platform/topology/VKMDomain.h"

/// A domain of volumes: one piece of a solid.
class VKM_EXPORT VKMLump : public VKMDomain {
  VKM_DECLARE_GEOMETRY(VKMLump, VKMDomain, 0x8114005)

  void AddVolume(VKMVolume* volume);
  VKMVolume* GetVolume(int rank) const;
};
