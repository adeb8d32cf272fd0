#pragma once

#include <unordered_map>
#include <vector>

#include "platform/cloud/VKMCldGenEntity.h"

/// What a body holds: a uni-cell, which lists points, or a multi-cell, which holds uni-cells.
///
/// A cell may be in several bodies and sets of one point set, or in none: creating it on a body
/// does not add it to that body.
class VKM_EXPORT VKMCldCell : public VKMCldGenEntity {
  VKM_DECLARE_GEOMETRY(VKMCldCell, VKMCldGenEntity, 0xd200003)

protected:
  /// The number of each point's copy in another point set.
  using PointCopies = std::unordered_map<int, int>;

  using VKMCldGenEntity::VKMCldGenEntity;
  void Changed(const vkm::ListingChange& change) override;

private:
  friend class vkm::CellList;

  /// Lists copies of the points in `target` from now on; the point set is still the old one.
  virtual void CopyPointsTo(VKMCldSetOfPoints& target, PointCopies& copies) = 0;

  std::vector<vkm::CellList*> _holders;
};
