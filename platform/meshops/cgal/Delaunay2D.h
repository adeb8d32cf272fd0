#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"

namespace vkm {

/// A segment between two points that the triangulation must contain.
struct DelaunayConstraint {
  int from = 0;
  int to = 0;
  /// True when it bounds the region, false when it only constrains.
  bool bounds = true;
};

/// Indices count from 0: first the given points, then the `crossings`.
struct DelaunayTriangulation {
  /// Counter-clockwise, covering the convex hull. Each starts at its lowest index, and the list
  /// is sorted. Empty when the points are collinear or fewer than three.
  std::vector<std::array<int, 3>> triangles;
  /// For each triangle, whether it lies in the region: behind an odd number of bounding
  /// constraints, seen from outside. Two that overlap cancel. Without any, all are inside.
  std::vector<bool> inside;
  /// For each given point, the first one at the same position, which stands for it everywhere.
  std::vector<int> representatives;
  /// The points added where constraints cross.
  std::vector<std::array<double, 2>> crossings;
  /// For each constraint, the points along it from `from` to `to`, both included: it is split at
  /// every point that it meets. Empty when its ends coincide.
  std::vector<std::vector<int>> chains;
  /// The points on the convex hull, collinear ones included, counter-clockwise from the lowest
  /// index. Empty without triangles.
  std::vector<int> hull;
};

/// The constrained Delaunay triangulation, with exact predicates, in n log n.
///
/// Ties between cocircular points are settled by their coordinates, so the result does not depend
/// on the order or direction of the constraints. Nothing is answered for a coordinate that is not
/// finite or a constraint that names no point.
VKM_EXPORT std::optional<DelaunayTriangulation> TriangulateDelaunay(
    std::span<const std::array<double, 2>> points,
    std::span<const DelaunayConstraint> constraints = {});

}  // namespace vkm
