#pragma once

#include <array>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/BoxTree.h"
#include "platform/poly/IndexedMesh.h"

namespace vkm {

/// Where a surface turns by more than 120 degrees: within a radius of a point, two triangles of one
/// connected piece of the surface there, joined through sides that reach within the radius too,
/// whose normals part by more than 120 degrees. An edge that bends so is one such place; a rim of a
/// thin part, rounded through several edges that each bend less, is another. Triangles of two
/// sheets that merely pass close, as the two sides of a thin part away from its rim, make none,
/// even where they are triangles that meet at a rim far away.
class VKM_EXPORT SurfaceTurning {
public:
  explicit SurfaceTurning(const IndexedMesh& surface);

  bool TurnsPastFoldNear(const VKMMathPoint& point, double radius) const;

private:
  std::vector<std::array<VKMMathPoint, 3>> _corners;
  std::vector<VKMMathVector> _normals;
  /// For each triangle, the triangles across its sides, or -1.
  std::vector<std::array<int, 3>> _neighbours;
  BoxTree _tree;
};

/// What a remeshing spoils that the surface it remeshed did not have. Both meshes are wound one
/// way, the same way.
struct RemeshingFaults {
  /// Edges of two triangles that bend by more than 120 degrees where the input does not turn so
  /// within half the reach of the edge's middle (`SurfaceTurning`), that is within a ball as wide
  /// as the reach: a fold on a flat or gently curved input counts, and so does one beside the far
  /// side of a thin part or across the floor of a channel wider than the reach; one that stands for
  /// an edge of the input that bends so, or for a rim of the input narrower than the reach, does
  /// not.
  int newFolds = 0;
  /// Triangles with area, and no triangle of the input facing their way within twice the distance
  /// from their centroid to the nearest one: near the rim of a part thinner than the reach the
  /// nearest may lie on the far side.
  int facingAgainst = 0;
  /// Triangles whose area is under a billionth of their longest side squared: no way to face.
  int flat = 0;

  int Count() const { return newFolds + facingAgainst + flat; }
};

/// Compares a remeshed surface with the surface it came from; `reach`, an edge length, is the width
/// of the ball about a fold of the result within which the input's turning accounts for it.
VKM_EXPORT RemeshingFaults FindRemeshingFaults(const IndexedMesh& result, const IndexedMesh& input,
                                               double reach);

}  // namespace vkm
