#pragma once

#include <vector>

#include "VKMCldPolygonPlanarSectionOper.h"
#include "platform/math/VKMMathPlane.h"

namespace vkm {

using SectionPolyline = std::vector<VKMMathPoint>;

/// The polylines in which a plane cuts the operator's meshes, in its order, in double precision.
/// There are none when the point and the normal give no plane.
inline std::vector<SectionPolyline> SectionOf(VKMCldPolygonPlanarSectionOper& cutter,
                                              const VKMMathPoint& point,
                                              const VKMMathVector& normal) {
  if (!point.IsFinite() || !normal.IsFinite() || normal.IsZero()) return {};
  VKMMathPlane plane(point, normal);
  cutter.Run(&plane);
  cutter.InitGetResult();
  std::vector<SectionPolyline> polylines;
  int count = 0;
  while (const double* xyz = cutter.GetResultInDouble(count)) {
    SectionPolyline& polyline = polylines.emplace_back();
    for (int i = 0; i < count; ++i) polyline.emplace_back(xyz + 3 * i);
  }
  return polylines;
}

/// From 0, the first of equals. The polyline is not empty.
inline int NearestIndex(const SectionPolyline& polyline, const VKMMathPoint& point) {
  int nearest = 0;
  for (int i = 1; i < std::ssize(polyline); ++i) {
    if (polyline[i].SquareDistanceTo(point) < polyline[nearest].SquareDistanceTo(point))
      nearest = i;
  }
  return nearest;
}

}  // namespace vkm
