#pragma once

// What the trimmers share: a line traced on a mesh, and the region that it bounds.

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

/// The seed, then the triangles reached from it across edges through those that `mayEnter`. Flags
/// them in `reached`.
template <class MayEnter>
std::vector<int> FloodTriangles(const VKMCldPolygon& mesh, int seed, VKMCldBitsArray& reached,
                                MayEnter mayEnter) {
  std::vector<int> region{seed};
  reached.SetBitState(seed, true);
  for (std::size_t next = 0; next < region.size(); ++next) {
    for (const int neighbour : mesh.GetNeighbours(region[next])) {
      if (neighbour <= 0 || reached.GetBitState(neighbour) || !mayEnter(neighbour)) continue;
      reached.SetBitState(neighbour, true);
      region.push_back(neighbour);
    }
  }
  return region;
}

}  // namespace vkm
