#pragma once

// What the trimmers share: a line traced on a mesh, whose triangles bound the regions they flood.

#include <span>
#include <vector>

#include "platform/base/VKMCldBitsArray.h"
#include "platform/cloud/VKMCldPolygon.h"

class VKMCldCurveOnMesh;

namespace vkm {

struct TracedPoint {
  VKMMathPoint point;
  VKMMathPoint onMesh;
};

/// Flags the triangles under a polyline on the curve's mesh. Answers the points that project; the
/// line skips the others.
std::vector<TracedPoint> TracePolyline(VKMCldCurveOnMesh& curve,
                                       std::span<const VKMMathPoint> polyline,
                                       VKMCldBitsArray& triangles);

}  // namespace vkm
