#pragma once

#include <array>

class VKMEdge;

namespace vkm::contour {

/// Where a contour leaves one edge for the next.
struct Junction {
  std::array<VKMEdge*, 2> edges{};
  /// 1 when the contour runs with the edge, -1 when against it.
  std::array<int, 2> sides{};
  /// At most one edge is fixed: it is neither cut nor moved.
  std::array<bool, 2> isFixed{};
  /// The widest gap to close.
  double gap = 0;
  /// Degrees between the two tangent lines.
  double kink = 0;
};

/// The angle between two lines, from that between vectors along them. In degrees.
constexpr double Folded(double angle) { return angle > 90 ? 180 - angle : angle; }

}  // namespace vkm::contour
