#include "platform/meshops/extension/internal/Front.h"

#include <algorithm>
#include <numeric>

#include "platform/math/NearestPoints.h"

namespace vkm {
namespace {

/// A concave corner that turns by more than this is closed by a triangle.
constexpr double kNotchTurn = 100 * VKMDegreeToRadian;
/// A corner moves at most this many widths to keep its two sides a width from where they were.
constexpr double kLongestMitre = 2;
/// An edge that would shrink below this many widths collapses.
constexpr double kShortestEdge = 0.4;
/// An edge that would grow beyond this many spacings is halved.
constexpr double kLongestEdge = 1.6;
/// Stretches that face each other stop within this many widths.
constexpr double kClearance = 2.5;
constexpr double kFacingCosine = 0.5;

}  // namespace

/// Where the nodes are to go. Neighbours that would meet or cross share one target.
class Front::Row {
public:
  /// A node with a zero step stays where it is.
  Row(const Front& front, const std::vector<VKMMathVector>& steps)
      : _front(front), _steps(steps), _leaders(steps.size()), _counts(steps.size(), 1) {
    std::iota(_leaders.begin(), _leaders.end(), 0);
    for (int node = 0; node < front.Count(); ++node)
      _targets.push_back(front.Point(node) + steps[node]);
    for (int groups = front.Count(), before = 0; groups != before;) {
      before = groups;
      for (int node = 0; node < front.Count() && groups > 3; ++node) groups -= MergeWithNext(node);
    }
  }

  bool Moves(int node) const { return !_steps[node].IsZero(); }

  int Leader(int node) {
    while (_leaders[node] != node) node = _leaders[node] = _leaders[_leaders[node]];
    return node;
  }
  const VKMMathPoint& Target(int node) { return _targets[Leader(node)]; }

  /// Whether a triangle between this node and the next would face the wrong way.
  bool Folds(int node) {
    const int next = _front.Next(node);
    const VKMMathVector normal = _front._nodes[node].normal + _front._nodes[next].normal;
    const auto isReversed = [&](const VKMMathPoint& b, const VKMMathPoint& c) {
      return Dot(TriangleCross(_front.Point(next), b, c), normal) <= 0;
    };
    return (Moves(node) && isReversed(_front.Point(node), Target(node))) ||
           (Moves(next) && Leader(node) != Leader(next) && isReversed(Target(node), Target(next)));
  }

private:
  bool MergeWithNext(int node) {
    const int next = _front.Next(node);
    const int first = Leader(node), second = Leader(next);
    if (first == second || !Moves(node) || !Moves(next)) return false;
    const VKMMathVector along = (_front.Point(next) - _front.Point(node)).Normalized();
    if (Dot(_targets[second] - _targets[first], along) >= kShortestEdge * _front._width)
      return false;
    _leaders[second] = first;
    _counts[first] += _counts[second];
    _targets[first] =
        Lerp(_targets[first], _targets[second], 1.0 * _counts[second] / _counts[first]);
    return true;
  }

  const Front& _front;
  std::vector<VKMMathVector> _steps;
  std::vector<int> _leaders;
  std::vector<int> _counts;
  std::vector<VKMMathPoint> _targets;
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
  for (int node = 0, clean = 0; clean < Count() && Count() > 3; node %= Count()) {
    const int middle = Next(node), last = Next(middle);
    const VKMMathVector in = Point(middle) - Point(node);
    const VKMMathVector out = Point(last) - Point(middle);
    if (Dot(Cross(in, out), _nodes[middle].normal) < 0 && in.GetAngleTo(out) > kNotchTurn) {
      _mesh.triangles.push_back({_nodes[last].index, _nodes[middle].index, _nodes[node].index});
      _nodes.erase(_nodes.begin() + middle);
      clean = 0;
    } else {
      ++node;
      ++clean;
    }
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
    if (a.index != c.index && b.index != c.index)
      _mesh.triangles.push_back({a.index, b.index, c.index});
  };
  std::vector<FrontNode> moved = _nodes;
  for (int node = 0; node < Count(); ++node) {
    if (row.Moves(node) && row.Leader(node) == node) {
      moved[node] = addNode(row.Target(node), _nodes[node].normal);
    }
  }

  std::vector<FrontNode> front;
  for (int node = 0; node < Count(); ++node) {
    const int next = Next(node);
    const FrontNode& start = moved[row.Leader(node)];
    const FrontNode& end = moved[row.Leader(next)];
    addTriangle(_nodes[next], _nodes[node], start);
    if (start.index == end.index) continue;
    front.push_back(start);
    if (row.Moves(next) && Point(start).DistanceTo(Point(end)) > kLongestEdge * _spacing) {
      front.push_back(addNode(Midpoint(Point(start), Point(end)), start.normal + end.normal));
      addTriangle(_nodes[next], start, front.back());
    }
    addTriangle(_nodes[next], front.back(), end);
  }
  _nodes = std::move(front);
}

}  // namespace vkm
