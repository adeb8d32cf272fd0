#pragma once

#include <vector>

#include "platform/meshops/regions/internal/RegionGrower.h"

namespace vkm {

/// Connected regions that hold every triangle once, those that no form fits with kind 0.
std::vector<Region> PartitionIntoRegions(RegionMesh& mesh);

/// The numbers of a region's triangles in the store, in increasing order.
std::vector<int> TriangleNumbers(const RegionMesh& mesh, const Region& region);

/// The form fitted to all the region's vertices, in the store's coordinates. A plane faces as the
/// triangles do.
VKMPolyGeometricForm FinalForm(const RegionMesh& mesh, const Region& region);

}  // namespace vkm
