#include "platform/meshops/internal/SelfIntersections.h"

#include <algorithm>
#include <array>

#include "platform/math/BoxTree.h"
#include "platform/math/Predicates.h"
#include "platform/math/VKMMathBox.h"
#include "platform/meshops/internal/TriangleContact.h"

namespace vkm {
namespace {

using Segment = std::array<VKMMathPoint, 2>;
using Triangle = std::array<VKMMathPoint, 3>;

/// The point as seen along an axis, which rounds nothing.
VKMMathPoint2D Shadow(const VKMMathPoint& point, int axis) {
  return {point[NextCorner(axis)], point[PreviousCorner(axis)]};
}

/// Whether the ends of `other` are not both strictly on one side of the segment, along an axis.
bool Straddles(const Segment& segment, const Segment& other, int axis) {
  const auto side = [&](const VKMMathPoint& point) {
    return Orientation(Shadow(segment[0], axis), Shadow(segment[1], axis), Shadow(point, axis));
  };
  return side(other[0]) * side(other[1]) <= 0;
}

/// For two segments whose boxes meet.
bool Cross(const Segment& first, const Segment& second) {
  for (int end = 0; end < 2; ++end) {
    for (int otherEnd = 0; otherEnd < 2; ++otherEnd) {
      const VKMMathPoint& joint = first[end];
      if (joint != second[otherEnd]) continue;
      const VKMMathPoint& tip = first[1 - end];
      const VKMMathPoint& otherTip = second[1 - otherEnd];
      return (joint < tip) == (joint < otherTip) && AreCollinear(joint, tip, otherTip);
    }
  }
  // Coplanar segments meet when all their shadows do, since one view keeps their plane open.
  for (int axis = 0; axis < 3; ++axis) {
    if (!Straddles(first, second, axis) || !Straddles(second, first, axis)) return false;
  }
  return Orientation(first[0], first[1], second[0], second[1]) == 0;
}

/// A triangle as seen along an axis.
class TriangleShadow {
public:
  TriangleShadow(const Triangle& triangle, int axis)
      : _corners{Shadow(triangle[0], axis), Shadow(triangle[1], axis), Shadow(triangle[2], axis)},
        _turn(Orientation(_corners[0], _corners[1], _corners[2])) {}

  bool HasArea() const { return _turn != 0; }

  /// Whether a corner of `other` lies strictly outside a side.
  bool Excludes(int side, const TriangleShadow& other, int corner) const {
    return Orientation(_corners[side], _corners[NextCorner(side)], other._corners[corner]) ==
           -_turn;
  }

  bool HasSideThatExcludes(const TriangleShadow& other) const {
    for (int side = 0; side < 3; ++side) {
      if (Excludes(side, other, 0) && Excludes(side, other, 1) && Excludes(side, other, 2)) {
        return true;
      }
    }
    return false;
  }

  /// Whether the angle at `apex` holds a side of `other`, which leaves the same point.
  bool AngleHoldsSide(int apex, const TriangleShadow& other, int otherApex) const {
    const auto holds = [&](int corner) {
      return !Excludes(apex, other, corner) && !Excludes(PreviousCorner(apex), other, corner);
    };
    return holds(NextCorner(otherApex)) || holds(PreviousCorner(otherApex));
  }

private:
  std::array<VKMMathPoint2D, 3> _corners;
  int _turn;
};

/// A triangle with area, to be tested against many others.
///
/// Its shadow keeps that area, so a triangle whose shadow is clear of it is clear of it in space.
/// That settles nearly all neighbours in the plane, where the predicates are cheap, and decides
/// between coplanar triangles.
class Probe {
public:
  explicit Probe(const MeshTriangle& triangle)
      : _triangle(triangle),
        _axis(triangle.Normal().DominantAxis()),
        _shadow(triangle.points, _axis) {
    // The rounded normal of a sliver can point anywhere.
    for (int tries = 0; tries < 2 && !_shadow.HasArea(); ++tries) {
      _axis = NextCorner(_axis);
      _shadow = TriangleShadow(triangle.points, _axis);
    }
  }

  bool Crosses(const MeshTriangle& other) const {
    const Shared shared = SharedWith(other);
    if (shared.count == 3) return !std::ranges::is_permutation(_triangle.corners, other.corners);
    const TriangleShadow shadow(other.points, _axis);
    if (shadow.HasArea() ? !Overlaps(shadow, shared) : !other.HasArea()) return false;
    const TriangleContact contact = Intersect(_triangle, other);
    return contact.isCoplanar || contact.count > shared.count;
  }

private:
  /// The corners that two triangles have in common.
  struct Shared {
    int count = 0;
    int ownSum = 0;  ///< Of their indices in each triangle.
    int otherSum = 0;
  };

  Shared SharedWith(const MeshTriangle& other) const {
    Shared shared;
    for (int corner = 0; corner < 3; ++corner) {
      const auto match = std::ranges::find(other.points, _triangle.points[corner]);
      if (match == other.points.end()) continue;
      ++shared.count;
      shared.ownSum += corner;
      shared.otherSum += static_cast<int>(match - other.points.begin());
    }
    return shared;
  }

  /// Whether the shadows meet away from the one or two corners that the triangles may share.
  bool Overlaps(const TriangleShadow& other, const Shared& shared) const {
    if (shared.count == 0) {
      return !_shadow.HasSideThatExcludes(other) && !other.HasSideThatExcludes(_shadow);
    }
    if (shared.count == 1) {
      return _shadow.AngleHoldsSide(shared.ownSum, other, shared.otherSum) ||
             other.AngleHoldsSide(shared.otherSum, _shadow, shared.ownSum);
    }
    constexpr int kSumOfCorners = 0 + 1 + 2;
    return !_shadow.Excludes(NextCorner(kSumOfCorners - shared.ownSum), other,
                             kSumOfCorners - shared.otherSum);
  }

  const MeshTriangle& _triangle;
  int _axis;
  TriangleShadow _shadow;
};

}  // namespace

std::size_t CountSelfIntersections(const std::vector<VKMMathPoint>& polyline) {
  std::vector<BoxTree::Element> segments;
  for (int i = 0; i + 1 < std::ssize(polyline); ++i) {
    if (HasLength(polyline[i], polyline[i + 1])) segments.push_back({i, {i, i + 1, i + 1}, 2});
  }
  const BoxTree tree(polyline, segments);
  std::size_t count = 0;
  for (const BoxTree::Element& element : segments) {
    const Segment segment{polyline[element.number], polyline[element.number + 1]};
    const VKMMathBox box(segment);
    for (const int number : tree.InBox(box.GetLow(), box.GetHigh())) {
      const Segment other{polyline[number], polyline[number + 1]};
      count +=
          number > element.number && box.IsIntersecting(VKMMathBox(other)) && Cross(segment, other);
    }
  }
  return count;
}

std::size_t CountSelfIntersections(const TriangleStore& store) {
  const BoxTree& tree = store.Tree();
  std::size_t count = 0;
  for (const int number : store.Triangles()) {
    const MeshTriangle triangle(store, number);
    if (!triangle.HasArea()) continue;
    const Probe probe(triangle);
    const VKMMathBox box(triangle.points);
    for (const int other : tree.InBox(box.GetLow(), box.GetHigh())) {
      count += other > number && probe.Crosses(MeshTriangle(store, other));
    }
  }
  return count;
}

}  // namespace vkm
