#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

class TriangleStore;

/// A mesh as plain arrays. Its triangles index the points from 0.
struct IndexedMesh {
  std::vector<VKMMathPoint> points;
  std::vector<std::array<int, 3>> triangles;
};

/// The valid vertices, used or not, and the valid triangles in stored order, all in number order.
VKM_EXPORT IndexedMesh ToIndexedMesh(const TriangleStore& store);

/// Appends every point and triangle, merging nothing. Answers false, and appends nothing, when an
/// index is out of range.
VKM_EXPORT bool AppendIndexedMesh(TriangleStore& store, const IndexedMesh& mesh);

/// Some triangles, indexing `points` from 0, on only the points that they use, in their order.
VKM_EXPORT IndexedMesh OnUsedPoints(std::span<const VKMMathPoint> points,
                                    std::vector<std::array<int, 3>> triangles);

}  // namespace vkm
