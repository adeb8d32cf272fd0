#pragma once

#include <algorithm>
#include <array>
#include <cmath>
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

/// How far from a point of a triangle, `distance` from the nearest triangle of a surface, another
/// triangle of that surface that faces its way may lie for the triangle to face the surface: twice
/// that distance, give or take the rounding of coordinates as large as the point's. A triangle
/// across the rim of a part, its centroid a third of the way through, lies exactly twice as far
/// from its own side as from the other, in every pose.
inline double FacingReach(const VKMMathPoint& point, double distance) {
  const double size = std::max({std::abs(point.x), std::abs(point.y), std::abs(point.z)});
  return 2 * distance * (1 + 1e-9) + 1e-12 * size;
}

/// What a remeshing spoils that the surface it remeshed did not have. Both meshes are wound one
/// way, the same way, and stand for each other as a whole: where a surface has several pieces, each
/// piece of the result is compared with the piece of the input that it was made from, so that two
/// walls closer than an edge cannot vouch for each other.
struct RemeshingFaults {
  /// Edges of two triangles that bend by more than 120 degrees where the input does not turn so
  /// within half the reach of the edge's middle (`SurfaceTurning`), that is within a ball as wide
  /// as the reach: a fold on a flat or gently curved input counts, and so does one beside the far
  /// side of a thin part or across the floor of a channel wider than the reach; one that stands for
  /// an edge of the input that bends so, or for a rim of the input narrower than the reach, does
  /// not.
  int newFolds = 0;
  /// Triangles with area, and no triangle of the input facing their way within twice the distance
  /// from their centroid to the nearest one (`FacingReach`): near the rim of a part thinner than
  /// the reach the nearest may lie on the far side.
  int facingAgainst = 0;
  /// Triangles whose area is under a billionth of their longest side squared: no way to face.
  int flat = 0;
  /// 1 where the result is not as many connected pieces as the input, or they differ in Euler
  /// characteristic (vertices less edges plus triangles) or in loops of border edges: a piece
  /// merged into another, torn, or pinched shut.
  int changedShape = 0;
  /// 1 where both are closed and their enclosed volumes differ by more than the larger of their
  /// areas times the result's longest edge over the square root of 3. With the result's corners on
  /// the input, every point of one of its triangles lies within the nearer of its corners of a
  /// point of the input, no farther than the triangle's circumradius where it is acute and half its
  /// longest side where it is not, so no farther than its longest side over the square root of 3.
  /// The volume between two closed surfaces no farther apart than that is, to first order, at most
  /// that distance times the larger of their areas. A piece turned inside out, one lost into the
  /// other wall of a thin part, or one that cuts across the matter it bounds exceeds it.
  int wrongVolume = 0;
  /// 1 where the result's area is under half the input's, as where a tube a few edges round is
  /// flattened into a strip of its chords. With the result's corners on the input, and the input
  /// over each of its triangles turned by less than 60 degrees from it, as where the result follows
  /// the input within half a fold, sharp lines cut across included, the input's area over a
  /// triangle is at most 1 / cos 60 degrees = 2 times the triangle's. A sampled distance would not
  /// do: across a sharp line that is not kept, bent by just under a fold, the input lies up to the
  /// longest side from the result, farther than the far side of a tube flattened into a strip.
  int lostArea = 0;

  int Count() const {
    return newFolds + facingAgainst + flat + changedShape + wrongVolume + lostArea;
  }
  RemeshingFaults& operator+=(const RemeshingFaults& other);
};

/// Compares a remeshed surface with the surface it came from; `reach`, an edge length, is the width
/// of the ball about a fold of the result within which the input's turning accounts for it.
VKM_EXPORT RemeshingFaults FindRemeshingFaults(const IndexedMesh& result, const IndexedMesh& input,
                                               double reach);

}  // namespace vkm
