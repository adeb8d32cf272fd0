#pragma once

#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMMathPlane.h"

/// A circle about the origin of a plane. Its parameter is the angle in radians from the plane's
/// first direction towards its second.
class VKM_EXPORT VKMCircle final : public vkm::CurveOfShape<vkm::ConicCurve> {
  VKM_DECLARE_GEOMETRY(VKMCircle, VKMCurve, 0x3200003)

  VKMCircle(double radius, const VKMMathPlane& support, const VKMCrvLimits& limits);

  const VKMMathPlane& GetSupport() const { return _support; }
  const VKMMathPoint& GetCenter() const { return GetShape().center; }
  double GetRadius() const { return _radius; }

  std::optional<double> GetConstantSpeed() const override { return _radius; }

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;

  VKMMathPlane _support;
  double _radius;
};
