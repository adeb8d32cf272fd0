#pragma once

#include <string>
#include <vector>

#include "platform/math/VKMMathTransformation.h"
#include "platform/poly/IndexedMesh.h"

// The copies of a mesh that describe the same solid: an operator whose answer is a property of
// the geometry gives the same answer on each, up to the copy's own motion or scale.
namespace vkm::test {

/// One copy of a mesh, with what maps a point of the original onto the copy. `scale` is the
/// factor applied to lengths (already in `motion`), so that a length measured on the copy is
/// `scale` times the original's, an area `scale^2` times and a volume `scale^3` times.
struct MeshVariant {
  std::string name;
  IndexedMesh mesh;
  VKMMathTransformation motion;  // original point -> copy point
  double scale = 1.0;
  /// The triangle of the copy that each original triangle became, from 0, or -1 for none.
  std::vector<int> triangleOf;
  /// The point of the copy that each original point became, from 0.
  std::vector<int> pointOf;
  /// True when some triangles were turned over: the copy then has mixed winding.
  bool isRewound = false;
};

/// The table of copies, in this order:
///   "as given"; "half turned" (every other triangle turned over); "face 1 inward" (faces
///   reordered so that the first one is turned over, with half of them); "corners rotated" (each
///   triangle starts at its second or third corner); "points shuffled" (point numbers permuted,
///   unused points kept); "turned 1e-3" and "turned 1" (radians, about a skew axis through the
///   box centre); "moved 1e5"; "scaled 1e-3" and "scaled 1e3" (about the box centre).
/// The shuffles are pseudo-random from `seed`, the same on every platform.
std::vector<MeshVariant> InvarianceTable(const IndexedMesh& mesh, unsigned seed = 7);

/// The table followed by one more copy, "moved 1e6", moved by `offset`: where floats about the
/// origin would round a point by hundredths, an operator that keeps its digits gives the same
/// answer.
std::vector<MeshVariant> InvarianceTableAndFar(const IndexedMesh& mesh,
                                               const VKMMathVector& offset = {1e6, -7e5, 4e5},
                                               unsigned seed = 7);

/// The same point, vector-free, on a copy: `variant.motion * point`.
VKMMathPoint OnVariant(const MeshVariant& variant, const VKMMathPoint& point);

}  // namespace vkm::test
