#pragma once

#include "platform/geometry/VKMCurve.h"

/// A straight line. Its parameter is the length from its origin.
class VKM_EXPORT VKMLine final : public vkm::CurveOfShape<vkm::LinearCurve> {
  VKM_DECLARE_GEOMETRY(VKMLine, VKMCurve, 0x3100003)

  /// The direction has any length but zero.
  VKMLine(const VKMMathPoint& origin, const VKMMathVector& direction, const VKMCrvLimits& limits);

  const VKMMathPoint& GetOrigin() const { return GetShape().origin; }

  /// Unit.
  const VKMMathVector& GetDirection() const { return GetShape().velocity; }

  std::optional<double> GetConstantSpeed() const override { return 1.0; }

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;
};
