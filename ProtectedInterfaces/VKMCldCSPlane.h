#pragma once

#include "platform/math/VKMMathPoint.h"
#include "platform/modeler/constraints/ConstraintElements.h"

/// An unbounded plane for the constraint solver.
class VKM_EXPORT VKMCldCSPlane : public VKMCSPlane {
public:
  /// Copies three coordinates of each; null stands for zeros.
  VKMCldCSPlane(const double* origin, const double* normal);

  void GetOrigin(double& x, double& y, double& z) const override;
  void GetNormal(double& x, double& y, double& z) const override;
  void Invert() { _normal = -_normal; }

private:
  VKMMathPoint _origin;
  VKMMathVector _normal;
};
