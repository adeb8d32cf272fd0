#include "platform/poly/VKMPolyPointInPolyhedronOper.h"

#include <array>

#include "platform/math/BoxTree.h"
#include "platform/math/Predicates.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace {

using Triangle = std::array<VKMMathPoint, 3>;

constexpr int kUp = 2;

VKMMathPoint2D SeenAlong(int axis, const VKMMathPoint& point) {
  return {point[(axis + 1) % 3], point[(axis + 2) % 3]};
}

/// Whether a point of the triangle's plane is in the triangle, which may have no area.
bool Covers(const Triangle& triangle, const VKMMathPoint& point) {
  const auto& [a, b, c] = triangle;
  const bool isInBox = ComponentMax(ComponentMin(ComponentMin(a, b), c), point) == point &&
                       ComponentMin(ComponentMax(ComponentMax(a, b), c), point) == point;
  if (!isInBox) return false;
  for (int axis = 0; axis < 3; ++axis) {
    bool isLeftOfOne = false;
    bool isRightOfOne = false;
    for (int side = 0; side < 3; ++side) {
      const int turn =
          vkm::Orientation(SeenAlong(axis, triangle[side]),
                           SeenAlong(axis, triangle[(side + 1) % 3]), SeenAlong(axis, point));
      isLeftOfOne |= turn > 0;
      isRightOfOne |= turn < 0;
    }
    if (isLeftOfOne && isRightOfOne) return false;
  }
  return true;
}

/// The side of an edge on which the vertical through `point` passes, once it is moved by (e, e^2)
/// for a vanishing e. So moved, it meets no edge and no vertex. A vertical edge answers 0.
int PassingSide(const VKMMathPoint& from, const VKMMathPoint& to, const VKMMathPoint& point) {
  const int turn =
      vkm::Orientation(SeenAlong(kUp, from), SeenAlong(kUp, to), SeenAlong(kUp, point));
  if (turn != 0) return turn;
  if (from.y != to.y) return from.y > to.y ? 1 : -1;
  return (to.x > from.x) - (to.x < from.x);
}

}  // namespace

VKMPolyPointInPolyhedronOper::Side VKMPolyPointInPolyhedronOper::IsInside(
    const VKMIPolyMesh& mesh, const VKMMathPoint& point) const {
  if (!point.IsFinite()) return kOutside;
  const vkm::TriangleStore& store = mesh.Store();
  bool isInside = false;
  for (const int number : store.Tree().InBox(point, {point.x, point.y, vkm::BoxTree::kNoLimit})) {
    const Triangle triangle = store.CornerPositions(number);
    const auto& [a, b, c] = triangle;
    const int height = vkm::Orientation(a, b, c, point);
    if (height == 0) {
      if (Covers(triangle, point)) return kOnSurface;
      continue;
    }
    // The ray upwards crosses a triangle that it passes on the inner side of every edge, and that
    // turns its back to the point when it faces up, or its face when it faces down.
    const bool crosses = PassingSide(a, b, point) == -height &&
                         PassingSide(b, c, point) == -height && PassingSide(c, a, point) == -height;
    isInside ^= crosses;
  }
  return isInside ? kInside : kOutside;
}
