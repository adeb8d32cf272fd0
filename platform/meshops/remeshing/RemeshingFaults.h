#pragma once

#include "platform/base/VKMExport.h"
#include "platform/poly/IndexedMesh.h"

namespace vkm {

/// What a remeshing spoils that the surface it remeshed did not have. Both meshes are wound one
/// way, the same way.
struct RemeshingFaults {
  /// Edges of two triangles that bend by more than 120 degrees where no edge of the input that
  /// bends so comes within the reach of the edge's middle.
  int newFolds = 0;
  /// Triangles with area, and no triangle of the input facing their way within twice the distance
  /// from their centroid to the nearest one: near the rim of a part thinner than the reach the
  /// nearest may lie on the far side.
  int facingAgainst = 0;
  /// Triangles whose area is under a billionth of their longest side squared: no way to face.
  int flat = 0;

  int Count() const { return newFolds + facingAgainst + flat; }
};

/// Compares a remeshed surface with the surface it came from; `reach` is the length within which
/// a fold of the input accounts for one of the result, an edge length.
VKM_EXPORT RemeshingFaults FindRemeshingFaults(const IndexedMesh& result, const IndexedMesh& input,
                                               double reach);

}  // namespace vkm
