#pragma once

#include "platform/math/VKMMathPoint.h"
#include "platform/modeler/constraints/ConstraintElements.h"

/// A point for the constraint solver.
class VKM_EXPORT VKMCldCSPoint : public VKMCSPoint {
public:
  /// Copies three coordinates; null stands for zeros.
  explicit VKMCldCSPoint(const double* coordinates);

  void GetCoord(double& x, double& y, double& z) const override;

private:
  VKMMathPoint _point;
};
