#pragma once

#include "platform/base/VKMExport.h"
#include "platform/cloud/projection/VKMCloudProjection.h"
#include "platform/math/VKMMathPoint.h"

/// The handles through which a mesh, and the points to insert into it, are read.
class VKM_EXPORT VKMCldMeshEnrichment {
public:
  using T_Mesh = VKMCloudProjection::T_Mesh;

  /// Points that count from 1.
  class VKM_EXPORT T_Cloud {
  public:
    virtual ~T_Cloud() = default;

    virtual int GetSize() const = 0;
    /// Writes nothing for an index that is not valid.
    virtual void GetPoint(int index, VKMMathPointf& point) const = 0;
    virtual bool IsValid(int index) const = 0;
  };
};
