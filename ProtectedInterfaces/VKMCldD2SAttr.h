#pragma once

#include "platform/model/VKMHWBAttribute.h"

class VKMCldProjectionOper;

/// Leaves a loaded projection operator with a mesh, for its later users. It is transient.
///
/// The operator stays its setter's, and must outlive the attribute or be cleared from it first.
class VKM_EXPORT VKMCldD2SAttr : public VKMHWBAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  /// Null at first. A copy of the attribute holds the same operator.
  VKMCldProjectionOper* GetProjector() const { return _projector; }
  void SetProjector(VKMCldProjectionOper* projector) { _projector = projector; }

private:
  VKMCldProjectionOper* _projector = nullptr;
};
