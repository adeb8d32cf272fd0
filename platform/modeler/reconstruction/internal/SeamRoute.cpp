/*
 * Finds the seam that cuts a band open, by a shortest-path search over the vertices of its rims
 * and the waypoints between them. The search sets out from the whole first rim at once and keeps
 * possible steps in a queue, cheapest first; a step that turns out to cross a border is dropped.
 * The first clear step to an end or to the pole finishes the route, which is then read back
 * through the predecessors.
 */
#include "platform/modeler/reconstruction/internal/SeamRoute.h"

#include <algorithm>
#include <queue>
#include <tuple>

#include "platform/math/Predicates.h"
#include "platform/math/VKMMathConstants.h"

namespace vkm {
namespace {

/// Dijkstra's search, in which a step is tested against the borders only when its turn comes.
class SeamSearch {
public:
  // The order of starts, ends and waypoints lets an index alone tell what a node is. The points
  // are copied because the search moves nodes into other periods.
  explicit SeamSearch(const Band& band) : _band(band), _round(band.direction) {
    for (const Polyline2D* part : {&band.starts, &band.ends, &band.waypoints}) {
      _nodes.insert(_nodes.end(), part->begin(), part->end());
    }
    _previous.assign(_nodes.size(), kUnreached);
  }

  std::optional<SeamRoute> Run() {
    for (int start = 0; start < std::ssize(_band.starts); ++start) Reach(start, start, 0);
    while (!_steps.empty()) {
      const auto [cost, from, to] = _steps.top();
      _steps.pop();
      // A node may wait in the queue several times, once for each node that can step to it, and
      // the first clear step wins. The pole has no entry in `_previous`, so it must be ruled out
      // first.
      if (to != kPole && _previous[to] != kUnreached) continue;
      const VKMMathPoint2D target = TargetOf(from, to);
      if (!IsClear(_nodes[from], target)) continue;
      if (to == kPole) return RouteTo(target, from, 0);
      if (IsEnd(to)) return RouteTo(target, from, to - std::ssize(_band.starts));
      // Later steps go on from the period in which the node was reached, so the finished route has
      // no jumps.
      _nodes[to] = target;
      Reach(to, from, cost);
    }
    return std::nullopt;
  }

private:
  static constexpr int kUnreached = -1;
  static constexpr int kPole = -1;
  using Step = std::tuple<double, int, int>;

  bool IsEnd(int node) const { return node < std::ssize(_band.starts) + std::ssize(_band.ends); }

  double PeriodsBetween(const VKMMathPoint2D& from, const VKMMathPoint2D& to) const {
    // From 0.1 to 6.2 the difference of 6.1 rounds to one period. TargetOf then moves the target
    // to -0.083, a turn of 0.183 instead of 6.1.
    return VKM2PI * std::round((to[_round] - from[_round]) / VKM2PI);
  }

  VKMMathPoint2D TargetOf(int from, int to) const {
    VKMMathPoint2D target = _nodes[to == kPole ? from : to];
    if (to == kPole) target[1 - _round] = _band.pole;
    target[_round] -= PeriodsBetween(_nodes[from], target);
    return target;
  }

  void Reach(int node, int from, double cost) {
    // Dearer than any one step, so that a straight seam always wins.
    constexpr double kBendCost = VKM2PI;
    _previous[node] = from;
    if (_band.ends.empty()) _steps.emplace(cost, node, kPole);
    for (int to = std::ssize(_band.starts); to < std::ssize(_nodes); ++to) {
      if (_previous[to] != kUnreached) continue;
      const double turn = std::abs(TargetOf(node, to)[_round] - _nodes[node][_round]);
      _steps.emplace(cost + turn + (IsEnd(to) ? 0 : kBendCost), node, to);
    }
  }

  bool IsClear(const VKMMathPoint2D& from, const VKMMathPoint2D& to) const {
    // The ends may lie on borders, which join only up to the accuracy of their traces.
    constexpr double kEndPart = 1e-3;
    const VKMMathPoint2D start = from + kEndPart * (to - from);
    const VKMMathPoint2D end = to + kEndPart * (from - to);
    const VKMMathPoint2D middle = Midpoint(from, to);
    for (const Polyline2D& border : _band.borders) {
      for (std::size_t i = 1; i < border.size(); ++i) {
        VKMMathVector2D shift;
        // Each border segment is tested in the period nearest the step, since the two may have
        // been given whole turns apart.
        shift[_round] = PeriodsBetween(Midpoint(border[i - 1], border[i]), middle);
        if (SegmentsCross(start, end, border[i - 1] + shift, border[i] + shift)) return false;
      }
    }
    return true;
  }

  SeamRoute RouteTo(const VKMMathPoint2D& target, int node, int end) const {
    // A start is its own predecessor, which ends the walk. `node` is then an index in `starts`, as
    // those come first among the nodes.
    Polyline2D points{target, _nodes[node]};
    while (_previous[node] != node) points.push_back(_nodes[node = _previous[node]]);
    std::ranges::reverse(points);
    return {node, end, std::move(points)};
  }

  const Band& _band;
  int _round;
  Polyline2D _nodes;
  std::vector<int> _previous;
  std::priority_queue<Step, std::vector<Step>, std::greater<>> _steps;
};

}  // namespace

bool SegmentsCross(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c,
                   const VKMMathPoint2D& d) {
  // A point on the other's line counts for its right side, so a polyline's joint is met once.
  return (Orientation(a, b, c) > 0) != (Orientation(a, b, d) > 0) &&
         (Orientation(c, d, a) > 0) != (Orientation(c, d, b) > 0);
}

std::optional<SeamRoute> RouteSeam(const Band& band) { return SeamSearch(band).Run(); }

}  // namespace vkm
