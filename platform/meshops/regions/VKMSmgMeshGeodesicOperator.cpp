#include "platform/meshops/regions/VKMSmgMeshGeodesicOperator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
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
};

bool IsOnBorder(const vkm::TriangleStore& store, int vertex) {
  return std::ranges::any_of(store.NeighbourVertices(vertex), [&](int other) {
    return store.TrianglesOfEdge(vertex, other).size() == 1;
  });
}

/// The length along edges from each vertex to `end`, for all vertices as near as `start` and a
/// little more. With `isInside`, the paths touch no border between their ends.
std::unordered_map<int, Reach> ReachesOf(const VKMIPolyMesh& mesh, int start, int end,
                                         bool isInside) {
  using Entry = std::pair<double, int>;
  std::unordered_map<int, Reach> reaches{{end, {0, 0}}};
  std::unordered_set<int> settled;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> front;
  front.emplace(0, end);
  double bound = std::numeric_limits<double>::infinity();
  while (!front.empty()) {
    const auto [length, vertex] = front.top();
    front.pop();
    if (length > bound) break;
    if (!settled.insert(vertex).second) continue;
    if (vertex == start) bound = length * (1 + kTiedLength);
    const VKMMathPoint position = mesh.GetVertexPosition(vertex);
    for (const int other : mesh.GetVertexNeighbours(vertex)) {
      if (isInside && other != start && IsOnBorder(mesh.Store(), other)) continue;
      const double total = length + position.DistanceTo(mesh.GetVertexPosition(other));
      if (!std::isfinite(total)) continue;
      const auto [known, isNew] = reaches.try_emplace(other, Reach{total, vertex});
      if (!isNew && known->second.length <= total) continue;
      known->second = {total, vertex};
      front.emplace(total, other);
    }
  }
  // Vertices that were never settled may keep a length above their own: none of them is as near
  // as the bound, and leaving them out keeps every length exact.
  std::erase_if(reaches, [&](const auto& entry) { return !settled.contains(entry.first); });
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

}  // namespace

/// Of the paths that are as short, the leftmost: each step takes the first neighbour, turning
/// clockwise from where the path came, from which the end is still reached as soon. That path
/// depends on the surface alone, not on how its vertices are numbered or where it lies. Paths that
/// keep off the border between their ends come first, since touching it would cut off a piece.
int VKMSmgMeshGeodesicOperator::Run() {
  _path.clear();
  if (!_mesh || !_mesh->IsVertexValid(_start) || !_mesh->IsVertexValid(_end)) return E_INVALIDARG;
  std::unordered_map<int, Reach> reaches = ReachesOf(*_mesh, _start, _end, false);
  auto whole = reaches.find(_start);
  if (whole == reaches.end()) return E_FAIL;
  const double bound = whole->second.length * (1 + kTiedLength);
  std::unordered_map<int, Reach> inside = ReachesOf(*_mesh, _start, _end, true);
  if (const auto found = inside.find(_start);
      found != inside.end() && found->second.length <= bound) {
    reaches = std::move(inside);
    whole = reaches.find(_start);
  }

  const vkm::TriangleStore& store = _mesh->Store();
  std::vector<int> path{_start};
  std::unordered_set<int> isOnPath{_start};
  double walked = 0;
  while (path.back() != _end) {
    const int vertex = path.back();
    const VKMMathPoint position = _mesh->GetVertexPosition(vertex);
    const std::vector<int> candidates = path.size() == 1
                                            ? FirstSteps(store, vertex)
                                            : ClockwiseFrom(store, vertex, path[path.size() - 2]);
    int next = 0;
    for (const int other : candidates) {
      const auto reach = reaches.find(other);
      if (reach == reaches.end() || isOnPath.contains(other)) continue;
      const double step = position.DistanceTo(_mesh->GetVertexPosition(other));
      if (walked + step + reach->second.length <= bound) {
        next = other;
        walked += step;
        break;
      }
    }
    if (next == 0) {
      // Only edges without length can close a loop within the ties: take the search's own path.
      path = {_start};
      for (int step = whole->second.next; step != 0; step = reaches.at(step).next) {
        path.push_back(step);
      }
      break;
    }
    path.push_back(next);
    isOnPath.insert(next);
  }
  _path = std::move(path);
  return S_OK;
}
