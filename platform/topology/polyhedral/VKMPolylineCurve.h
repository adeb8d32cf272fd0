#pragma once

#include <vector>

#include "platform/geometry/VKMCurve.h"

/// The geometry of a polyhedral edge. Its parameter is the index of a point, from 0.
class VKM_EXPORT VKMPolylineCurve final : public vkm::CurveOfShape<vkm::NurbsCurveData> {
  VKM_DECLARE_GEOMETRY(VKMPolylineCurve, VKMCurve, 0x9100003)

  /// Fewer than two points raise a `VKMError`. A closed polyline repeats its first point.
  explicit VKMPolylineCurve(const std::vector<VKMMathPoint>& points);

  const std::vector<VKMMathPoint>& GetPoints() const { return GetShape().GetPoles(); }

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;
};
