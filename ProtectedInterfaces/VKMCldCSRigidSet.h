#pragma once

#include "platform/base/VKMStatus.h"
#include "platform/math/VKMMathTransformation.h"
#include "platform/modeler/constraints/ConstraintElements.h"

/// A rigid set that records the motion that the constraint solver gives it.
class VKM_EXPORT VKMCldCSRigidSet : public VKMCSRigidSet {
public:
  /// Replaces the recorded motion, which starts as the identity; it does not compose. Null is
  /// ignored.
  void ApplyTransformation(const double (*rotation)[3], const double* translation) override;
  /// Always S_OK.
  HRESULT GetTransformation(VKMMathTransformation& transformation) const;

private:
  VKMMathTransformation _motion;
};
