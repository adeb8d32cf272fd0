#pragma once

#include "platform/base/VKMExport.h"

/// What a `VKMCloudHashTab` stores: any object with a key and an equality test.
///
/// Equal cells must have equal keys, and a key must not change while the cell is stored. There is
/// no virtual destructor: the table never destroys a cell.
class VKM_EXPORT VKMCloudHTabCell {
public:
  virtual unsigned int GetKey() const = 0;

  /// `other` may be null.
  virtual bool IsEqual(const VKMCloudHTabCell* other) const = 0;

protected:
  VKMCloudHTabCell() = default;
  VKMCloudHTabCell(const VKMCloudHTabCell&) = default;
  VKMCloudHTabCell& operator=(const VKMCloudHTabCell&) = default;
  ~VKMCloudHTabCell() = default;
};
