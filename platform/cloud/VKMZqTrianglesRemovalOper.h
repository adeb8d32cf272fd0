#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

/// The scope of the handle through which a host's triangle removal reads a cloud.
class VKM_EXPORT VKMZqTrianglesRemovalOper {
public:
  /// Points that count from 1.
  class VKM_EXPORT T_Cloud {
  public:
    virtual void GetPoint(int index, VKMMathPointf& point) const = 0;
    virtual ~T_Cloud() = default;
  };

  VKMZqTrianglesRemovalOper() = delete;
};
