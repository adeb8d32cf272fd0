#include "platform/meshops/regions/VKMSmgMeshGeodesicOperator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/poly/MeshElements.h"
#include "platform/poly/TriangleStore.h"

namespace {

/// Paths longer than the shortest by less than this share of its length are as short: which of
/// them a search finds first follows the numbers and the rounding of the lengths.
constexpr double kTiedLength = 1e-9;

struct Reach {
  double length;
  int next;  // the neighbour one step nearer the end, 0 at the end
  bool isSettled = false;
};

/// Whether an edge of the vertex has one triangle.
bool IsOnBorder(const vkm::TriangleStore& store, int vertex) {
  std::unordered_map<int, int> uses;
  for (const int triangle : store.TrianglesAround(vertex)) {
    for (const int corner : store.Corners(triangle)) {
      if (corner != vertex) ++uses[corner];
    }
  }
  return std::ranges::any_of(uses, [](const auto& entry) { return entry.second == 1; });
}

/// The length along edges from each vertex to `end`, for every vertex from which `start` is as
/// near, along those edges and then straight, as by the shortest path and a little more. With
/// `isInside`, the paths touch no border between their ends.
std::unordered_map<int, Reach> ReachesOf(const VKMIPolyMesh& mesh, int start, int end,
                                         bool isInside) {
  // A*: the straight line to the start never overestimates, and keeps the search near the path.
  using Entry = std::tuple<double, int, double>;  // estimate of the whole, vertex, length so far
  const VKMMathPoint goal = mesh.GetVertexPosition(start);
  std::unordered_map<int, Reach> reaches{{end, {0, 0}}};
  std::unordered_map<int, bool> isBorder;
  const auto isOffLimits = [&](int vertex) {
    if (!isInside || vertex == start) return false;
    const auto [known, isNew] = isBorder.try_emplace(vertex, false);
    if (isNew) known->second = IsOnBorder(mesh.Store(), vertex);
    return known->second;
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> front;
  front.emplace(0, end, 0);
  double bound = std::numeric_limits<double>::infinity();
  while (!front.empty()) {
    const auto [estimate, vertex, length] = front.top();
    front.pop();
    if (estimate > bound) break;
    Reach& reach = reaches.at(vertex);
    if (length > reach.length || reach.isSettled) continue;
    reach.isSettled = true;
    if (vertex == start) bound = length * (1 + kTiedLength);
    const VKMMathPoint position = mesh.GetVertexPosition(vertex);
    for (const int other : mesh.GetVertexNeighbours(vertex)) {
      if (isOffLimits(other)) continue;
      const VKMMathPoint otherPosition = mesh.GetVertexPosition(other);
      const double total = length + position.DistanceTo(otherPosition);
      const double otherEstimate = total + otherPosition.DistanceTo(goal);
      if (!std::isfinite(otherEstimate)) continue;
      const auto [known, isNew] = reaches.try_emplace(other, Reach{total, vertex});
      if (!isNew && (known->second.isSettled || known->second.length <= total)) continue;
      known->second = {total, vertex};
      front.emplace(otherEstimate, other, total);
    }
  }
  // A vertex that was never settled may keep a length above its own, but no step of a path as
  // short reaches it: a walk from the start to it is at least as long as the straight line.
  std::erase_if(reaches, [](const auto& entry) { return !entry.second.isSettled; });
  return reaches;
}

/// The neighbours of `vertex` met turning clockwise, in the store's reading of the winding, from
/// `from` (left out). Where a border stops the turn, those met turning the other way follow,
/// nearest that border first; neighbours outside the fan of `from` come last, in number order.
std::vector<int> ClockwiseFrom(const vkm::TriangleStore& store, int vertex, int from) {
  std::unordered_map<int, int> clockwise;  // neighbour -> the next one clockwise
  std::unordered_map<int, int> counterClockwise;
  for (const int triangle : store.TrianglesAround(vertex)) {
    const vkm::TriangleCorners corners = store.OrientedCorners(triangle);
    const int corner = vkm::CornerOf(corners, vertex);
    const int ahead = corners[vkm::NextCorner(corner)];
    const int behind = corners[vkm::PreviousCorner(corner)];
    clockwise.emplace(behind, ahead);
    counterClockwise.emplace(ahead, behind);
  }
  std::vector<int> order;
  std::unordered_set<int> isMet{from};
  const auto turn = [&](const std::unordered_map<int, int>& step) {
    std::vector<int> met;
    for (auto next = step.find(from); next != step.end() && isMet.insert(next->second).second;
         next = step.find(next->second)) {
      met.push_back(next->second);
    }
    return met;
  };
  order = turn(clockwise);
  std::vector<int> otherWay = turn(counterClockwise);
  order.insert(order.end(), otherWay.rbegin(), otherWay.rend());
  for (const int other : store.NeighbourVertices(vertex)) {
    if (isMet.insert(other).second) order.push_back(other);
  }
  return order;
}

/// The first step's candidates: from the border edge that has the mesh on its right, so that the
/// first candidate keeps the least on the left. Inside a mesh, from the lowest neighbour.
std::vector<int> FirstSteps(const vkm::TriangleStore& store, int vertex) {
  std::unordered_set<int> ahead;
  std::vector<int> behind;
  for (const int triangle : store.TrianglesAround(vertex)) {
    const vkm::TriangleCorners corners = store.OrientedCorners(triangle);
    const int corner = vkm::CornerOf(corners, vertex);
    ahead.insert(corners[vkm::NextCorner(corner)]);
    behind.push_back(corners[vkm::PreviousCorner(corner)]);
  }
  std::ranges::sort(behind);
  int from = 0;
  for (const int other : behind) {
    if (!ahead.contains(other)) {
      from = other;
      break;
    }
  }
  if (from == 0) {
    const std::vector<int> neighbours = store.NeighbourVertices(vertex);
    if (neighbours.empty()) return {};
    from = neighbours.front();
  }
  std::vector<int> order{from};
  const std::vector<int> rest = ClockwiseFrom(store, vertex, from);
  order.insert(order.end(), rest.begin(), rest.end());
  return order;
}

/// Of the paths within `bound` along the reaches, the leftmost: each step takes the first
/// neighbour, turning clockwise from where the path came, from which the end is still reached
/// within the bound.
std::vector<int> LeftmostPath(const VKMIPolyMesh& mesh,
                              const std::unordered_map<int, Reach>& reaches, int start, int end,
                              double bound) {
  const vkm::TriangleStore& store = mesh.Store();
  std::vector<int> path{start};
  std::unordered_set<int> isOnPath{start};
  double walked = 0;
  while (path.back() != end) {
    const int vertex = path.back();
    const VKMMathPoint position = mesh.GetVertexPosition(vertex);
    const std::vector<int> candidates = path.size() == 1
                                            ? FirstSteps(store, vertex)
                                            : ClockwiseFrom(store, vertex, path[path.size() - 2]);
    int next = 0;
    for (const int other : candidates) {
      const auto reach = reaches.find(other);
      if (reach == reaches.end() || isOnPath.contains(other)) continue;
      const double step = position.DistanceTo(mesh.GetVertexPosition(other));
      if (walked + step + reach->second.length <= bound) {
        next = other;
        walked += step;
        break;
      }
    }
    if (next == 0) {
      // Only edges without length can close a loop within the ties: take the search's own path.
      path = {start};
      for (int step = reaches.at(start).next; step != 0; step = reaches.at(step).next) {
        path.push_back(step);
      }
      return path;
    }
    path.push_back(next);
    isOnPath.insert(next);
  }
  return path;
}

}  // namespace

/// Of the paths that are as short, the leftmost. That path depends on the surface alone, not on
/// how its vertices are numbered or where it lies. Paths that keep off the border between their
/// ends come first, since touching it would cut off a piece.
int VKMSmgMeshGeodesicOperator::Run() {
  _path.clear();
  if (!_mesh || !_mesh->IsVertexValid(_start) || !_mesh->IsVertexValid(_end)) return E_INVALIDARG;
  const std::unordered_map<int, Reach> reaches = ReachesOf(*_mesh, _start, _end, false);
  const auto whole = reaches.find(_start);
  if (whole == reaches.end()) return E_FAIL;
  const double bound = whole->second.length * (1 + kTiedLength);
  _path = LeftmostPath(*_mesh, reaches, _start, _end, bound);

  // The leftmost of all, if it keeps off the border, is also the leftmost of those that do.
  const auto touchesBorder = [&](const std::vector<int>& path) {
    return std::any_of(path.begin() + 1, path.end() - 1,
                       [&](int vertex) { return IsOnBorder(_mesh->Store(), vertex); });
  };
  if (_path.size() > 2 && touchesBorder(_path)) {
    const std::unordered_map<int, Reach> inside = ReachesOf(*_mesh, _start, _end, true);
    if (const auto found = inside.find(_start);
        found != inside.end() && found->second.length <= bound) {
      _path = LeftmostPath(*_mesh, inside, _start, _end, bound);
    }
  }
  return S_OK;
}
