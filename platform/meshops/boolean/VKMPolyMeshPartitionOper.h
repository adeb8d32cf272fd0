#pragma once

#include <array>
#include <vector>

#include "platform/poly/VKMPolyGriddedMeshAndBars.h"

/// Finds the triangles of two meshes that may meet. It works through the meshes' box trees, so its
/// settings have no effect.
class VKM_EXPORT VKMPolyMeshPartitionOper {
public:
  VKMPolyMeshPartitionOper() = default;
  VKMPolyMeshPartitionOper(int, int, int) {}

  void SetBox(const VKMMathBox&) {}
  void AddMesh(const VKMIPolyMesh&, const VKMPolySurfaceVertexPositionConstGridded&) {}

  /// A triangle of each mesh, in increasing order: all finite pairs that meet, and few others.
  std::vector<std::array<int, 2>> FindPairs(const VKMIPolyMesh& first,
                                            const VKMIPolyMesh& second) const;
};
