#pragma once

#include <vector>

#include "VKMCldPolygonPlanarSectionOper.h"
#include "platform/math/VKMMathPlane.h"

namespace vkm {

using FloatPolyline = std::vector<VKMMathPointf>;

/// The polylines in which a plane cuts the operator's meshes, in its order. There are none when the
/// point and the normal give no plane.
inline std::vector<FloatPolyline> SectionOf(VKMCldPolygonPlanarSectionOper& cutter,
                                            const VKMMathPoint& point,
                                            const VKMMathVector& normal) {
  if (!point.IsFinite() || !normal.IsFinite() || normal.IsZero()) return {};
  VKMMathPlane plane(point, normal);
  cutter.Run(&plane);
  cutter.InitGetResult();
  std::vector<FloatPolyline> polylines;
  int count = 0;
  while (const float* xyz = cutter.GetResult(count)) {
    FloatPolyline& polyline = polylines.emplace_back();
    for (int i = 0; i < count; ++i) polyline.emplace_back(xyz + 3 * i);
  }
  return polylines;
}

/// From 0, the first of equals. The polyline is not empty.
inline int NearestIndex(const FloatPolyline& polyline, const VKMMathPointf& point) {
  int nearest = 0;
  for (int i = 1; i < std::ssize(polyline); ++i) {
    if (polyline[i].SquareDistanceTo(point) < polyline[nearest].SquareDistanceTo(point))
      nearest = i;
  }
  return nearest;
}

}  // namespace vkm
