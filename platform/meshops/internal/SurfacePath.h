#pragma once

#include <functional>
#include <vector>

#include "platform/poly/TriangleStore.h"

namespace vkm {

/// A point of a path: a vertex, given twice, or the place where the path crosses an edge.
struct PathPoint {
  MeshEdge edge;
  VKMMathPoint position;
};

/// A path on a mesh between two vertices, ends included; neighbouring points share a triangle.
///
/// It follows the section by a plane, and takes edges where that is broken. `heightOf` gives the
/// signed distance of a vertex from the plane, and 0 for those that count as on it. Where `to`
/// cannot be reached, the path follows the section for as long as it gets nearer.
std::vector<PathPoint> FindSurfacePath(const TriangleStore& store, int from, int to,
                                       const std::function<double(int)>& heightOf);

}  // namespace vkm
