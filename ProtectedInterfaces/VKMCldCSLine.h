#pragma once

#include "platform/math/VKMMathPoint.h"
#include "platform/modeler/constraints/ConstraintElements.h"

/// An unbounded line for the constraint solver.
class VKM_EXPORT VKMCldCSLine : public VKMCSLine {
public:
  /// Copies three coordinates of each; null stands for zeros.
  VKMCldCSLine(const double* origin, const double* direction);

  void GetOrigin(double& x, double& y, double& z) const override;
  void GetDirection(double& x, double& y, double& z) const override;
  void Invert() { _direction = -_direction; }

private:
  VKMMathPoint _origin;
  VKMMathVector _direction;
};
