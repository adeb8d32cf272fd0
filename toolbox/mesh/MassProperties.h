#pragma once

#include "platform/math/VKMMathPoint.h"

class VKMCldPolygon;

namespace vkm {

/// Sums over the zones of a mesh. Only closed zones have a volume, which is negative when their
/// normals point outwards.
struct MassProperties {
  double area = 0.0;
  double volume = 0.0;
  VKMMathVector areaMoment;    ///< The centroid of the surface times the area.
  VKMMathVector volumeMoment;  ///< The centroid of the solid times the volume.
  int zoneCount = 0;
  int closedZoneCount = 0;
};

/// The volume is summed over tetrahedra with their tips at `reference`, which only affects
/// rounding.
MassProperties MeasureMesh(const VKMCldPolygon& mesh, const VKMMathPoint& reference,
                           bool onlyActive);

}  // namespace vkm
