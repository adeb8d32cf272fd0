#pragma once

#include <vector>

#include "platform/math/VKMMathBox.h"

namespace vkm {

/// The boxes of halves, quarters and so on of a sequence of parts in which neighbours lie near each
/// other, as the pieces of a curve do.
class SequenceBoxHierarchy {
public:
  SequenceBoxHierarchy() = default;

  /// There is at least one part, and each has a member `box`.
  template <class Part>
  explicit SequenceBoxHierarchy(const std::vector<Part>& parts)
      : _count(static_cast<int>(parts.size())), _nodes(2 * parts.size() - 1) {
    Build(parts, {0, 0, _count});
  }

  const VKMMathBox& Whole() const { return _nodes.front(); }

  /// Calls `visit(index)` for each part whose `bound(box)` is at most `limit`, which the visits may
  /// lower. The smaller bound goes first, and equal ones keep their order.
  template <class Bound, class Visit>
  void Search(const Bound& bound, const double& limit, const Visit& visit) const {
    Descend({0, 0, _count}, bound(Whole()), bound, limit, visit);
  }

private:
  /// The nodes are stored in pre-order.
  struct Node {
    int index, first, count;
    Node Left() const { return {index + 1, first, count / 2}; }
    Node Right() const { return {index + count / 2 * 2, first + count / 2, count - count / 2}; }
  };

  template <class Part>
  const VKMMathBox& Build(const std::vector<Part>& parts, const Node& node) {
    VKMMathBox& box = _nodes[node.index];
    if (node.count == 1) return box = parts[node.first].box;
    box = Build(parts, node.Left());
    box.AddInside(Build(parts, node.Right()));
    return box;
  }

  template <class Bound, class Visit>
  void Descend(const Node& node, double nodeBound, const Bound& bound, const double& limit,
               const Visit& visit) const {
    if (!(nodeBound <= limit)) return;
    if (node.count == 1) return visit(node.first);
    std::pair early(node.Left(), bound(_nodes[node.Left().index]));
    std::pair late(node.Right(), bound(_nodes[node.Right().index]));
    if (late.second < early.second) std::swap(early, late);
    Descend(early.first, early.second, bound, limit, visit);
    Descend(late.first, late.second, bound, limit, visit);
  }

  int _count = 0;
  std::vector<VKMMathBox> _nodes;
};

/// How far rounding moves a computed point of about this magnitude.
inline double RoundingAt(const VKMMathPoint& point) {
  return 4 * std::numeric_limits<double>::epsilon() *
         (std::abs(point.x) + std::abs(point.y) + std::abs(point.z));
}

inline double RoundingIn(const VKMMathBox& box) {
  return std::max(RoundingAt(box.GetLow()), RoundingAt(box.GetHigh()));
}

/// The largest value of `direction . point` in the box.
inline double Reach(const VKMMathBox& box, const VKMMathVector& direction) {
  double reach = 0;
  for (int axis = 0; axis < 3; ++axis)
    reach += direction[axis] * (direction[axis] > 0 ? box.GetHigh() : box.GetLow())[axis];
  return reach;
}

}  // namespace vkm
