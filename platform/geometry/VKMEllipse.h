/*
 * Pairs a conic shape, which does the evaluating, with the plane and radii that it was built from.
 */
#pragma once

#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMMathPlane.h"

/// The ellipse (major cos t, minor sin t) in the frame of a plane.
class VKM_EXPORT VKMEllipse final : public vkm::CurveOfShape<vkm::ConicCurve> {
  VKM_DECLARE_GEOMETRY(VKMEllipse, VKMCurve, 0x3300003)

  VKMEllipse(double majorRadius, double minorRadius, const VKMMathPlane& support,
             const VKMCrvLimits& limits);

  const VKMMathPlane& GetSupport() const { return _support; }
  const VKMMathPoint& GetCenter() const { return GetShape().center; }
  double GetMajorRadius() const { return _majorRadius; }
  double GetMinorRadius() const { return _minorRadius; }

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;

  // Kept beside the shape, which holds the radii only as lengths of its axis vectors; `Clone`
  // hands all three back to the constructor.
  VKMMathPlane _support;
  double _majorRadius;
  double _minorRadius;
};
