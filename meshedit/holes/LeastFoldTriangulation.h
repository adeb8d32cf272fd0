#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm::holes {

/// Loops up to this many vertices get the triangulation whose largest fold is the least of all.
constexpr int kLongestExactFoldLoop = 120;
/// Longer loops, up to this many vertices, get one that measures each triangle's folds against the
/// best triangles of its two sides alone; it takes about n^3 / 6 steps and 36 n^2 bytes. Longer
/// loops get none.
constexpr int kLongestFoldLoop = 1000;

/// The angle in degrees between the normals of two neighbouring triangles that agree on their
/// winding: 0 where they lie flat, 180 where one folds back on the other. A normal of zero length
/// is a triangle without area, which counts as folded.
double FoldDegrees(const VKMMathVector& first, const VKMMathVector& second);

struct LoopTriangulation {
  /// Indices of `loop` from 0, (i, m, j) with i < m < j, so that each runs along the loop's edges
  /// in the loop's direction.
  std::vector<std::array<int, 3>> triangles;
  /// The largest fold between neighbouring triangles, or between a triangle and the rim.
  double worstDegrees = 0.0;
};

/// The triangulation of a closed loop, without new points, whose largest fold is the least.
/// `rimNormals[k]` is the normal of the triangle beyond the loop's edge from point k to k + 1,
/// turned to agree with a triangle that runs along that edge in the loop's direction; zero where
/// there is none. `isBarred(a, b)` forbids the diagonal between points a and b. Nothing for fewer
/// than three points, more than `kLongestFoldLoop`, or when every triangulation uses a barred
/// diagonal.
VKM_EXPORT std::optional<LoopTriangulation> LeastFoldTriangulation(
    std::span<const VKMMathPoint> loop, std::span<const VKMMathVector> rimNormals,
    const std::function<bool(int, int)>& isBarred = {});

}  // namespace vkm::holes
