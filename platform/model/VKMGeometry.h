#pragma once

#include "platform/base/VKMList.h"
#include "platform/math/VKMMathBox.h"
#include "platform/model/VKMIHWBObject.h"

/// A model object that takes up space: the base of curves, surfaces, topology and cloud entities.
class VKM_EXPORT VKMGeometry : public VKMIHWBObject {
  VKM_DECLARE_GEOMETRY(VKMGeometry, VKMIHWBObject, 1)

  ~VKMGeometry() override;

  /// Empty for an object without points.
  virtual VKMMathBox GetBoundingBox() const = 0;

protected:
  VKMGeometry() = default;
};

using VKMGeometry_var = VKMRef<VKMGeometry>;
using VKMListPtrVKMGeometry = VKMListPtr<VKMGeometry>;
