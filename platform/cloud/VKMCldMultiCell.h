#pragma once

#include "platform/cloud/CellHolder.h"

/// A cell made of uni-cells. Adding one follows the rules of `VKMCldBody::AddCell`.
class VKM_EXPORT VKMCldMultiCell : public vkm::CellHolder<VKMCldCell> {
  VKM_DECLARE_GEOMETRY(VKMCldMultiCell, VKMCldCell, 0xd220004)

protected:
  using CellHolder::CellHolder;

private:
  void CopyPointsTo(VKMCldSetOfPoints& target, PointCopies& copies) override {
    _list.MoveCellsTo(target, copies);
  }
};
