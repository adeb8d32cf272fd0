/*
 * Finds the cheapest way over a mesh from one vertex to another, where leaving the plane costs
 * more for each unit of length. Nodes are made as the search meets them: one for a vertex, and one
 * for an edge whose ends lie on opposite sides of the plane. From settles the cheapest open node,
 * Expand offers it the corners and crossings of the triangles around it, and Step prices each move
 * and queues those that improve a node. The links to previous nodes then give the path backwards.
 */
#include "platform/meshops/internal/SurfacePath.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

#include "platform/meshops/internal/EdgeChains.h"

namespace vkm {
namespace {

// The cost of a unit of length off the plane, where that on it is 1. A rim is cheap, so that the
// cut runs up to a hole and goes on behind it.
constexpr double kRimCost = 2;
// No rate may fall below 1: the straight distance in Remaining would then overestimate the cost,
// and the first path to settle the goal might not be the cheapest.
constexpr double kDetourCost = 50;

/// An A* search over the vertices and the points at which edges cross the plane.
class PathSearch {
public:
  PathSearch(const TriangleStore& store, int goal, const std::function<double(int)>& heightOf)
      : _store(store), _heightOf(heightOf), _goal(AtVertex(goal)) {}

  std::vector<PathPoint> From(int start) {
    int last = NodeOf(AtVertex(start));
    _nodes[last].cost = 0;
    _nodes[last].staysOnPlane = true;
    for (_queue.emplace(0, last); !_queue.empty();) {
      const int node = _queue.top().second;
      _queue.pop();
      // A node is queued again whenever its cost drops, so older entries for it turn up later and
      // are passed over here.
      if (std::exchange(_nodes[node].isSettled, true)) continue;
      if (_nodes[node].point.edge == _goal.edge) return PathTo(node);
      // Kept for the case that the goal is out of reach: the settled node nearest to it among
      // those reached without leaving the plane. If none is nearer than the start, the path is the
      // start alone.
      if (_nodes[node].staysOnPlane && Remaining(node) < Remaining(last)) last = node;
      Expand(node);
    }
    return PathTo(last);
  }

private:
  static constexpr int kNone = -1;

  struct Node {
    PathPoint point;
    double cost = std::numeric_limits<double>::infinity();
    int previous = kNone;
    bool staysOnPlane = false;
    bool isSettled = false;
  };
  using Entry = std::pair<double, int>;

  PathPoint AtVertex(int vertex) const {
    return {{vertex, vertex}, _store.Vertices().VertexPosition(vertex)};
  }
  double Remaining(int node) const { return (_nodes[node].point.position - _goal.position).Norm(); }
  bool IsOnPlane(const MeshEdge& edge) const {
    return edge[0] != edge[1] || _heightOf(edge[0]) == 0;
  }

  int NodeOf(const PathPoint& point) {
    // A vertex has the key of its number paired with itself. An edge has one key for both
    // directions, so the triangles on its two sides share a node and the path can pass between
    // them.
    const auto [entry, isNew] = _nodeOfEdge.try_emplace(UndirectedKey(point.edge[0], point.edge[1]),
                                                        static_cast<int>(_nodes.size()));
    if (isNew) _nodes.push_back({point});
    return entry->second;
  }

  void Expand(int node) {
    // Copied, because Step may add nodes and so move the one that this came from.
    const auto [a, b] = _nodes[node].point.edge;
    for (const int triangle : a == b ? _store.TrianglesAround(a) : _store.TrianglesOfEdge(a, b)) {
      const TriangleCorners corners = _store.Corners(triangle);
      if (RepeatsVertex(corners)) continue;
      for (int side = 0; side < 3; ++side) {
        const PathPoint from = AtVertex(corners[side]);
        const PathPoint to = AtVertex(corners[NextCorner(side)]);
        Step(node, from, triangle);
        const double fromHeight = _heightOf(from.edge[0]);
        const double toHeight = _heightOf(to.edge[0]);
        // A product of 0 means that an end is on the plane, and that vertex is a node already.
        if (fromHeight * toHeight >= 0) continue;
        // Heights of 3 and -1 give 3 / (3 + 1) = 0.75 of the way. The signs differ, so the divisor
        // is not 0.
        const double ratio = fromHeight / (fromHeight - toHeight);
        Step(node, {{from.edge[0], to.edge[0]}, Lerp(from.position, to.position, ratio)}, triangle);
      }
    }
  }

  bool RunsAlongRim(const MeshEdge& from, const MeshEdge& to, int triangle) const {
    const auto [low, high] = std::minmax({from[0], from[1], to[0], to[1]});
    // From vertex 4 to a crossing on the edge 4-9 the ends are 4, 4, 4 and 9, which is one edge.
    // From that crossing to vertex 7 there is a third number, so the move goes through the
    // triangle.
    const bool isOneEdge = std::ranges::all_of(std::array{from[0], from[1], to[0], to[1]},
                                               [&](int end) { return end == low || end == high; });
    return isOneEdge && _store.NeighbourAcross(triangle, low, high) == 0;
  }

  void Step(int node, const PathPoint& target, int triangle) {
    const int next = NodeOf(target);
    if (_nodes[next].isSettled) return;
    // Referred to after NodeOf, which may have moved the nodes.
    const Node& source = _nodes[node];
    const bool isOnPlane = IsOnPlane(source.point.edge) && IsOnPlane(target.edge);
    const double rate = isOnPlane                                                ? 1
                        : RunsAlongRim(source.point.edge, target.edge, triangle) ? kRimCost
                                                                                 : kDetourCost;
    const double cost = source.cost + rate * (target.position - source.point.position).Norm();
    if (!(cost < _nodes[next].cost)) return;
    _nodes[next] = {target, cost, node, source.staysOnPlane && isOnPlane};
    _queue.emplace(cost + Remaining(next), next);
  }

  std::vector<PathPoint> PathTo(int node) const {
    std::vector<PathPoint> path;
    for (; node != kNone; node = _nodes[node].previous) path.push_back(_nodes[node].point);
    std::ranges::reverse(path);
    return path;
  }

  const TriangleStore& _store;
  const std::function<double(int)>& _heightOf;
  PathPoint _goal;
  std::vector<Node> _nodes;
  std::unordered_map<std::uint64_t, int> _nodeOfEdge;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> _queue;
};

}  // namespace

std::vector<PathPoint> FindSurfacePath(const TriangleStore& store, int from, int to,
                                       const std::function<double(int)>& heightOf) {
  return PathSearch(store, to, heightOf).From(from);
}

}  // namespace vkm
