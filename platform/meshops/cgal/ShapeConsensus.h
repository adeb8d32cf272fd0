#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"

namespace vkm {

struct ShapeConsensusOptions {
  /// How far from a candidate shape a point may lie and still support it.
  double tolerance = 0;
  /// The least cosine between the normal of such a point and that of the shape.
  double leastCosine = 0;
  /// The gap that separates two pieces of a shape.
  double gap = 0;
  int leastPointCount = 0;
};

/// Connected sets of points that each lie near one plane, cylinder, sphere, cone or torus, by
/// sampling consensus with a fixed seed (Schnabel, Wahl and Klein, 2007).
///
/// The points are finite and distinct, and each has a unit normal of either sense. The sets are
/// disjoint and index the points from 0. They reach up to three times the tolerance.
VKM_EXPORT std::vector<std::vector<int>> FindShapesByConsensus(
    std::span<const std::array<double, 3>> points, std::span<const std::array<double, 3>> normals,
    const ShapeConsensusOptions& options);

}  // namespace vkm
