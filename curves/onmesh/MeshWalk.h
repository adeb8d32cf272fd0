#pragma once

#include <optional>
#include <vector>

#include "platform/math/VKMMathPoint.h"

class VKMCldPolygon;

namespace vkm::onmesh {

/// A point with what holds it on the mesh, as far as that is known: a triangle, or else a vertex.
struct Place {
  VKMMathPoint point;
  int triangle = 0;
  int vertex = 0;

  bool IsLocated() const { return triangle != 0 || vertex != 0; }
};

/// Where a walk crosses edges, in order and without its two ends.
struct Crossings {
  std::vector<VKMMathPoint> points;
  std::vector<int> triangles;  ///< For each point, the triangle whose edge is crossed.
};

enum class WalkExtent { FirstCrossing, Whole };

struct WalkSettings {
  VKMMathVector view;  ///< Without one, the mesh normal at the start serves.
  double resolution = 0;
  WalkExtent extent = WalkExtent::Whole;
  bool staysAhead = true;  ///< Every crossing must lie ahead of the start, not only the first.
};

inline constexpr double kNullThreshold = 1e-9;

/// Whether every component is below the threshold.
inline bool IsMissing(const VKMMathVector& vector) {
  return std::abs(vector[vector.DominantAxis()]) < kNullThreshold;
}

/// Whether a vector is long enough to look along: the square of a component exceeds the threshold.
inline bool IsView(const VKMMathVector& vector) {
  const double largest = vector[vector.DominantAxis()];
  return largest * largest > kNullThreshold;
}

/// A point on the side from corner `side` to the next one, where the parameter runs from 0 to 1.
struct SidePosition {
  int side = 0;
  double parameter = 0;
};

/// The first side of a triangle that passes within 1e-6 of the point.
std::optional<SidePosition> FindOnSides(const VKMCldPolygon& mesh, int triangle,
                                        const VKMMathPoint& point);

/// Follows the section of the mesh by the plane through both places that holds the view direction.
///
/// The start must be located. Where the section leaves the mesh, the walk goes round the border to
/// where it comes back; but for a target that is not located it ends there, and gives the target
/// the last triangle. It finds at most 1000 points, and no more than the mesh has triangles.
Crossings WalkOnMesh(const VKMCldPolygon& mesh, const Place& start, Place& target,
                     const WalkSettings& settings);

}  // namespace vkm::onmesh
