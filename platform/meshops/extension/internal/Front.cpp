#include "platform/meshops/extension/internal/Front.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>

#include "platform/math/NearestPoints.h"

namespace vkm {
namespace {

/// A concave corner that turns by more than this is closed by a triangle.
constexpr double kNotchTurn = 100 * VKMDegreeToRadian;
/// Turns that differ by less than this, in radians, are as sharp.
constexpr double kTurnGrain = 0x1p-30;
/// A corner moves at most this many widths to keep its two sides a width from where they were.
constexpr double kLongestMitre = 2;
/// An edge that would shrink below this many widths collapses.
constexpr double kShortestEdge = 0.4;
/// An edge that would grow beyond this many spacings is halved.
constexpr double kLongestEdge = 1.6;
/// Stretches that face each other stop within this many widths.
constexpr double kClearance = 2.5;
constexpr double kFacingCosine = 0.5;
/// Diagonals of a quadrangle whose lengths differ by less than this part of their sum, or by less
/// than this many roundings of its largest coordinate, are equal.
constexpr double kTiedDiagonals = 1e-7;
constexpr double kRoundings = 16;
/// Gaps between targets that differ by less than this many widths are equal.
constexpr double kGapGrain = 0x1p-30;

}  // namespace

/// Where the nodes are to go. Neighbours that would meet or cross share one target.
class Front::Row {
public:
  enum class Split { FromNext, FromNode, AtCentre };

  /// A node with a zero step stays where it is. The neighbours closest to meeting are joined
  /// first, so that the groups do not depend on where the front starts or which way it runs.
  Row(const Front& front, const std::vector<VKMMathVector>& steps)
      : _front(front),
        _steps(steps),
        _leaders(steps.size()),
        _counts(steps.size(), 1),
        _lasts(steps.size()) {
    std::iota(_leaders.begin(), _leaders.end(), 0);
    std::iota(_lasts.begin(), _lasts.end(), 0);
    for (int node = 0; node < front.Count(); ++node) {
      _targets.push_back(front.Point(node) + steps[node]);
      _normals.push_back(front._nodes[node].normal);
    }
    // Gaps are compared on a grain far below the width, so that rounding does not reorder equal
    // ones, as those of a symmetric corner: they merge in the front's order.
    const double grain = kGapGrain * _front._width;
    const auto grained = [&](int node) -> std::optional<double> {
      const auto gap = GapAfter(node);
      if (!gap) return std::nullopt;
      return std::round(*gap / grain);
    };
    using Gap = std::pair<double, int>;  // before the node's next
    std::priority_queue<Gap, std::vector<Gap>, std::greater<>> gaps;
    const auto push = [&](int node) {
      if (const auto gap = grained(node)) gaps.emplace(*gap, node);
    };
    for (int node = 0; node < front.Count(); ++node) push(node);
    for (int groups = front.Count(); groups > 3 && !gaps.empty();) {
      const auto [gap, node] = gaps.top();
      gaps.pop();
      if (grained(node) != gap) continue;  // its groups have changed since
      if (*GapAfter(node) >= kShortestEdge * _front._width) continue;
      const int first = Leader(node), second = Leader(_front.Next(node));
      _leaders[second] = first;
      _counts[first] += _counts[second];
      _targets[first] =
          Lerp(_targets[first], _targets[second], 1.0 * _counts[second] / _counts[first]);
      _normals[first] += _normals[second];
      _lasts[first] = _lasts[second];
      --groups;
      push((node - _counts[first] + _counts[second] + front.Count()) % front.Count());
      push(_lasts[first]);
    }
  }

  bool Moves(int node) const { return !_steps[node].IsZero(); }

  int Leader(int node) {
    while (_leaders[node] != node) node = _leaders[node] = _leaders[_leaders[node]];
    return node;
  }
  const VKMMathPoint& Target(int node) { return _targets[Leader(node)]; }

  /// How the quadrangle between this node, the next and their targets is split: along the shorter
  /// diagonal, so that the split does not follow the sense in which the front runs, or about its
  /// centre where the diagonals are equal within rounding, as in a rectangle.
  Split SplitOf(int node) {
    const int next = _front.Next(node);
    // Where one of them stays, the quadrangle is a triangle fanned from the one that stays.
    if (!Moves(node) || !Moves(next)) return Moves(next) ? Split::FromNode : Split::FromNext;
    if (Leader(node) == Leader(next)) return Split::FromNext;
    const VKMMathPoint here = _front.Point(node), there = _front.Point(next);
    const double fromNext = there.DistanceTo(Target(node));
    const double fromNode = here.DistanceTo(Target(next));
    double reach = 0;
    for (const VKMMathPoint& point : {here, there, Target(node), Target(next)}) {
      for (int c = 0; c < 3; ++c) reach = std::max(reach, std::abs(point[c]));
    }
    const double level = kTiedDiagonals * (fromNext + fromNode) +
                         kRoundings * std::numeric_limits<double>::epsilon() * reach;
    if (std::abs(fromNext - fromNode) <= level) return Split::AtCentre;
    return fromNext < fromNode ? Split::FromNext : Split::FromNode;
  }

  /// The centre of the quadrangle after the node, where it is split there.
  VKMMathPoint Centre(int node) {
    const int next = _front.Next(node);
    const VKMMathVector sum = _front.Point(node).AsVector() + _front.Point(next).AsVector() +
                              Target(node).AsVector() + Target(next).AsVector();
    return VKMMathPoint(sum / 4);
  }

  /// Whether a triangle between this node and the next would face the wrong way.
  bool Folds(int node) {
    const int next = _front.Next(node);
    const VKMMathVector normal = _front._nodes[node].normal + _front._nodes[next].normal;
    const auto isReversed = [&](const VKMMathPoint& a, const VKMMathPoint& b,
                                const VKMMathPoint& c) {
      return Dot(TriangleCross(a, b, c), normal) <= 0;
    };
    const VKMMathPoint here = _front.Point(node), there = _front.Point(next);
    switch (SplitOf(node)) {
      case Split::FromNext:
        return (Moves(node) && isReversed(there, here, Target(node))) ||
               (Moves(next) && Leader(node) != Leader(next) &&
                isReversed(there, Target(node), Target(next)));
      case Split::FromNode:
        return (Moves(next) && isReversed(there, here, Target(next))) ||
               (Moves(node) && isReversed(here, Target(node), Target(next)));
      case Split::AtCentre: {
        const VKMMathPoint centre = Centre(node);
        return isReversed(there, here, centre) || isReversed(here, Target(node), centre) ||
               isReversed(Target(node), Target(next), centre) ||
               isReversed(Target(next), there, centre);
      }
    }
    return false;
  }

  /// The sum of the normals that a group's nodes had.
  const VKMMathVector& Normal(int node) { return _normals[Leader(node)]; }

private:
  /// How far apart along the front the targets of two moving neighbour groups would be, when the
  /// node is the last of one and its next the first of the other.
  std::optional<double> GapAfter(int node) {
    const int next = _front.Next(node);
    const int first = Leader(node), second = Leader(next);
    if (first == second || !Moves(node) || !Moves(next)) return std::nullopt;
    const VKMMathVector along = (_front.Point(next) - _front.Point(node)).Normalized();
    return Dot(_targets[second] - _targets[first], along);
  }

  const Front& _front;
  std::vector<VKMMathVector> _steps;
  std::vector<int> _leaders;
  std::vector<int> _counts;
  std::vector<int> _lasts;  // of each group, by its leader
  std::vector<VKMMathPoint> _targets;
  std::vector<VKMMathVector> _normals;
};

void Front::AddRow() {
  FillNotches();
  std::vector<VKMMathVector> steps = Steps();
  StopOpposingNodes(steps);
  // Each round stops at least one more node, so this ends.
  for (bool folds = true; folds;) {
    Row row(*this, steps);
    folds = false;
    for (int node = 0; node < Count(); ++node) {
      if (!row.Folds(node)) continue;
      steps[node] = steps[Next(node)] = {};
      folds = true;
    }
    if (!folds) Lay(row);
  }
}

void Front::FillNotches() {
  // The sharpest notches go first, as filling one changes the corners beside it; notches as sharp
  // on the grain that share no corner are filled together, so that neither of two that mirror
  // each other goes first.
  while (Count() > 3) {
    std::vector<double> turns(_nodes.size(), 0.0);
    double sharpest = 0;
    for (int node = 0; node < Count(); ++node) {
      const int middle = Next(node), last = Next(middle);
      const VKMMathVector in = Point(middle) - Point(node);
      const VKMMathVector out = Point(last) - Point(middle);
      if (Dot(Cross(in, out), _nodes[middle].normal) >= 0) continue;
      const double turn = in.GetAngleTo(out);
      if (turn <= kNotchTurn) continue;
      turns[middle] = std::round(turn / kTurnGrain);
      sharpest = std::max(sharpest, turns[middle]);
    }
    if (sharpest == 0) return;
    std::vector<bool> isFilled(_nodes.size(), false);
    int left = Count();
    for (int middle = 0; middle < Count() && left > 3; ++middle) {
      const int before = (middle - 1 + Count()) % Count(), after = Next(middle);
      if (turns[middle] != sharpest || isFilled[before] || isFilled[after]) continue;
      isFilled[middle] = true;
      --left;
    }
    std::vector<FrontNode> kept;
    for (int middle = 0; middle < Count(); ++middle) {
      if (!isFilled[middle]) {
        kept.push_back(_nodes[middle]);
        continue;
      }
      const int before = (middle - 1 + Count()) % Count(), after = Next(middle);
      _mesh.triangles.push_back({_nodes[after].index, _nodes[middle].index, _nodes[before].index});
    }
    _nodes = std::move(kept);
  }
}

std::vector<VKMMathVector> Front::Steps() const {
  std::vector<VKMMathVector> steps(_nodes.size());
  for (int before = 0; before < Count(); ++before) {
    const int node = Next(before);
    const auto outwards = [&](int from) {
      return Cross(Point(Next(from)) - Point(from), _nodes[node].normal).Normalized();
    };
    const VKMMathVector mean = (outwards(before) + outwards(node)) / 2;
    steps[node] = _width / std::max(mean.Norm(), 1 / kLongestMitre) * mean.Normalized();
  }
  return steps;
}

void Front::StopOpposingNodes(std::vector<VKMMathVector>& steps) const {
  std::vector<VKMMathPoint> points;
  std::vector<VKMMathVector> directions;
  for (int node = 0; node < Count(); ++node) {
    points.push_back(Point(node));
    directions.push_back(steps[node].Normalized());
  }
  const NearestPoints search(points);
  for (int node = 0; node < Count(); ++node) {
    for (const auto& [other, distance] : search.Within(points[node], kClearance * _spacing)) {
      const double ahead = Dot(points[other] - points[node], directions[node]);
      if (ahead > 0 && ahead < kClearance * _width &&
          Dot(directions[node], directions[other]) < -kFacingCosine) {
        steps[node] = {};
      }
    }
  }
}

void Front::Lay(Row& row) {
  const auto addNode = [&](const VKMMathPoint& point, const VKMMathVector& normal) {
    _mesh.points.push_back(point);
    return FrontNode{static_cast<int>(_mesh.points.size()) - 1, normal.Normalized()};
  };
  const auto addTriangle = [&](const FrontNode& a, const FrontNode& b, const FrontNode& c) {
    if (a.index != b.index && a.index != c.index && b.index != c.index)
      _mesh.triangles.push_back({a.index, b.index, c.index});
  };
  std::vector<FrontNode> moved = _nodes;
  for (int node = 0; node < Count(); ++node) {
    if (row.Moves(node) && row.Leader(node) == node) {
      moved[node] = addNode(row.Target(node), row.Normal(node));
    }
  }

  std::vector<FrontNode> front;
  for (int node = 0; node < Count(); ++node) {
    const int next = Next(node);
    const FrontNode& start = moved[row.Leader(node)];
    const FrontNode& end = moved[row.Leader(next)];
    const Row::Split split = row.SplitOf(node);
    if (split == Row::Split::AtCentre) {
      const FrontNode centre = addNode(row.Centre(node), start.normal + end.normal);
      addTriangle(_nodes[next], _nodes[node], centre);
      addTriangle(_nodes[node], start, centre);
      front.push_back(start);
      if (Point(start).DistanceTo(Point(end)) > kLongestEdge * _spacing) {
        front.push_back(addNode(Midpoint(Point(start), Point(end)), start.normal + end.normal));
        addTriangle(start, front.back(), centre);
      }
      addTriangle(front.back(), end, centre);
      addTriangle(end, _nodes[next], centre);
      continue;
    }
    const bool fansFromNext = split == Row::Split::FromNext;
    addTriangle(_nodes[next], _nodes[node], fansFromNext ? start : end);
    if (start.index == end.index) continue;
    const FrontNode& hub = fansFromNext ? _nodes[next] : _nodes[node];
    front.push_back(start);
    // Only an edge between two moved nodes is halved: beside one that stays, the middle would lie
    // on the side of the one triangle there.
    if (row.Moves(node) && row.Moves(next) &&
        Point(start).DistanceTo(Point(end)) > kLongestEdge * _spacing) {
      front.push_back(addNode(Midpoint(Point(start), Point(end)), start.normal + end.normal));
      addTriangle(hub, start, front.back());
    }
    addTriangle(hub, front.back(), end);
  }
  _nodes = std::move(front);
}

}  // namespace vkm
