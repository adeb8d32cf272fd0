#pragma once

#include <array>

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// The cubic Bezier triangle through three corners that is square to their unit normals. A zero
/// normal leaves its corner's edges straight.
///
/// Vlachos, Peters, Boyd and Mitchell, "Curved PN triangles", 2001.
class CubicPatch {
public:
  CubicPatch(const std::array<VKMMathPoint, 3>& corners,
             const std::array<VKMMathVector, 3>& normals);

  /// At barycentric coordinates.
  VKMMathPoint Eval(const std::array<double, 3>& weights) const;

private:
  // The control points, as position vectors. Two lie beside each corner.
  std::array<VKMMathVector, 3> _corners;
  std::array<VKMMathVector, 3> _towardsNext;
  std::array<VKMMathVector, 3> _towardsPrevious;
  VKMMathVector _center;
};

}  // namespace vkm
