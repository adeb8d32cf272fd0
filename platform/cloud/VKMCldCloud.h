/*
 * Adds nothing to a uni-cell but a type of its own, and leaves construction to the factory.
 */
#pragma once

#include "platform/cloud/VKMCldUniCell.h"

/// Points with no connection between them.
class VKM_EXPORT VKMCldCloud final : public VKMCldUniCell {
  VKM_DECLARE_GEOMETRY(VKMCldCloud, VKMCldUniCell, 0xd211005)

private:
  friend class VKMGeoFactory;
  explicit VKMCldCloud(VKMCldSetOfPoints& pointSet) : VKMCldUniCell(pointSet) {}
};
