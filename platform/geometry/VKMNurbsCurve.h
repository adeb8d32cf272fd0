#pragma once

#include "platform/geometry/VKMCurve.h"

/// A NURBS curve with the knots that it was given. `GetShape` has its poles and weights. Its
/// parameter is the knot value, and its limits are at first the range of the knots.
class VKM_EXPORT VKMNurbsCurve final : public vkm::CurveOfShape<vkm::NurbsCurveData> {
  VKM_DECLARE_GEOMETRY(VKMNurbsCurve, VKMCurve, 0x3600003)

  explicit VKMNurbsCurve(const vkm::NurbsCurveData& shape)
      : CurveOfShape(shape, shape.GetRange()) {}

  const VKMKnotVector* GetKnotVector() const override { return &GetShape().GetKnotVector(); }

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;
};

using VKMNurbsCurve_var = VKMRef<VKMNurbsCurve>;
