#pragma once

#include <vector>

#include "platform/base/VKMCldBitsArray.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace vkm {

/// The seed, then the triangles reached from it across edges, breadth first. `claim(triangle)` is
/// asked of each neighbour of a reached triangle, and answers whether that one joins; it must
/// record the triangles that it lets in, so that it refuses them the next time. The seed is not
/// asked.
template <class Claim>
std::vector<int> FloodTriangles(const VKMCldPolygon& mesh, int seed, Claim&& claim) {
  std::vector<int> region{seed};
  for (std::size_t next = 0; next < region.size(); ++next) {
    for (const int neighbour : mesh.GetNeighbours(region[next])) {
      if (neighbour > 0 && claim(neighbour)) region.push_back(neighbour);
    }
  }
  return region;
}

/// The same through the triangles that `mayEnter`, flagging in `reached` those taken.
template <class MayEnter>
std::vector<int> FloodTriangles(const VKMCldPolygon& mesh, int seed, VKMCldBitsArray& reached,
                                MayEnter mayEnter) {
  reached.SetBitState(seed, true);
  return FloodTriangles(mesh, seed, [&](int triangle) {
    if (reached.GetBitState(triangle) || !mayEnter(triangle)) return false;
    reached.SetBitState(triangle, true);
    return true;
  });
}

}  // namespace vkm
