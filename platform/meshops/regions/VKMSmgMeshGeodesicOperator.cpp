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

/// Far from the origin the rounding of the coordinates outweighs that share: each edge's length
/// may then be off by a few units of the coordinates' last place.
constexpr double kTiedRoundingPerEdge = 8 * std::numeric_limits<double>::epsilon();

struct Reach {
  double length;
  int next;       // the neighbour one step nearer the end, 0 at the end
  int steps = 0;  // edges from here to the end along `next`
  bool isSettled = false;
};

/// The length up to which a path between the ends is as short as the shortest, `reach`.
double TiedBound(const VKMIPolyMesh& mesh, int start, int end, const Reach& reach) {
  const auto magnitude = [&](int vertex) {
    const VKMMathPoint p = mesh.GetVertexPosition(vertex);
    return std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  };
  // Every vertex of a path as short lies within its length of both ends.
  const double extent = std::min(magnitude(start), magnitude(end)) + reach.length;
  return reach.length * (1 + kTiedLength) + kTiedRoundingPerEdge * reach.steps * extent;
}

/// Whether an edge of the vertex has one triangle.
bool IsOnBorder(const vkm::TriangleStore& store, int vertex) {
  // A fan has a few corners: a short list is quicker to count in than a map.
  std::vector<std::pair<int, int>> uses;  // corner, triangles that hold it
  for (const int triangle : store.TrianglesAround(vertex)) {
    for (const int corner : store.Corners(triangle)) {
      if (corner == vertex) continue;
      const auto known = std::ranges::find(uses, corner, &std::pair<int, int>::first);
      if (known == uses.end()) {
        uses.emplace_back(corner, 1);
      } else {
        ++known->second;
      }
    }
  }
  return std::ranges::any_of(uses, [](const auto& entry) { return entry.second == 1; });
}

/// The length along edges from each vertex to `end`, for every vertex from which `start` is as
/// near, along those edges and then straight, as by the shortest path and a little more.
std::unordered_map<int, Reach> ReachesOf(const VKMIPolyMesh& mesh, int start, int end) {
  // A*: the straight line to the start never overestimates, and keeps the search near the path.
  using Entry = std::tuple<double, int, double>;  // estimate of the whole, vertex, length so far
  const VKMMathPoint goal = mesh.GetVertexPosition(start);
  std::unordered_map<int, Reach> reaches{{end, {0, 0, 0}}};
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
    if (vertex == start) bound = TiedBound(mesh, start, end, reach);
    const VKMMathPoint position = mesh.GetVertexPosition(vertex);
    for (const int other : mesh.GetVertexNeighbours(vertex)) {
      const VKMMathPoint otherPosition = mesh.GetVertexPosition(other);
      const double total = length + position.DistanceTo(otherPosition);
      const double otherEstimate = total + otherPosition.DistanceTo(goal);
      if (!std::isfinite(otherEstimate)) continue;
      const Reach step{total, vertex, reach.steps + 1};
      const auto [known, isNew] = reaches.try_emplace(other, step);
      if (!isNew && (known->second.isSettled || known->second.length <= total)) continue;
      known->second = step;
      front.emplace(otherEstimate, other, total);
    }
  }
  // A vertex that was never settled may keep a length above its own, but no step of a path as
  // short reaches it: a walk from the start to it is at least as long as the straight line.
  std::erase_if(reaches, [](const auto& entry) { return !entry.second.isSettled; });
  return reaches;
}

/// Which way a walk turns first: clockwise, in the store's reading of the winding, for the
/// leftmost path, and the other way for the rightmost.
enum class Side { Left, Right };

/// The corners after and before `vertex` in a triangle about it, in the store's reading turned
/// over for the rightmost path, so that one walk serves both sides.
std::pair<int, int> AheadAndBehind(const vkm::TriangleStore& store, int triangle, int vertex,
                                   Side side) {
  const vkm::TriangleCorners corners = store.OrientedCorners(triangle);
  const int corner = vkm::CornerOf(corners, vertex);
  const int ahead = corners[vkm::NextCorner(corner)];
  const int behind = corners[vkm::PreviousCorner(corner)];
  return side == Side::Left ? std::pair{ahead, behind} : std::pair{behind, ahead};
}

/// The neighbours of `vertex` met turning from `from` (left out) towards the side's far end.
/// Where a border stops the turn, those met turning the other way follow, nearest that border
/// first; neighbours outside the fan of `from` come last, in number order.
std::vector<int> TurningFrom(const vkm::TriangleStore& store, int vertex, int from, Side side) {
  std::unordered_map<int, int> forward;  // neighbour -> the next one in the turn
  std::unordered_map<int, int> backward;
  for (const int triangle : store.TrianglesAround(vertex)) {
    const auto [ahead, behind] = AheadAndBehind(store, triangle, vertex, side);
    forward.emplace(behind, ahead);
    backward.emplace(ahead, behind);
  }
  std::unordered_set<int> isMet{from};
  const auto turn = [&](const std::unordered_map<int, int>& step) {
    std::vector<int> met;
    for (auto next = step.find(from); next != step.end() && isMet.insert(next->second).second;
         next = step.find(next->second)) {
      met.push_back(next->second);
    }
    return met;
  };
  std::vector<int> order = turn(forward);
  const std::vector<int> otherWay = turn(backward);
  order.insert(order.end(), otherWay.rbegin(), otherWay.rend());
  for (const int other : store.NeighbourVertices(vertex)) {
    if (isMet.insert(other).second) order.push_back(other);
  }
  return order;
}

/// The first step's candidates: from the border edge that has the mesh on the side away from the
/// turn, so that the first candidate keeps the least on that side. Inside a mesh, from the
/// neighbour that lies furthest back from the end, as if the path had come straight from there.
std::vector<int> FirstSteps(const VKMIPolyMesh& mesh, int vertex, int end, Side side) {
  const vkm::TriangleStore& store = mesh.Store();
  std::unordered_set<int> ahead;
  std::vector<int> behind;
  for (const int triangle : store.TrianglesAround(vertex)) {
    const auto [next, previous] = AheadAndBehind(store, triangle, vertex, side);
    ahead.insert(next);
    behind.push_back(previous);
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
    const VKMMathPoint position = mesh.GetVertexPosition(vertex);
    const VKMMathVector towardsEnd = (mesh.GetVertexPosition(end) - position).Normalized();
    double furthestBack = std::numeric_limits<double>::infinity();
    for (const int other : store.NeighbourVertices(vertex)) {
      const double along = Dot((mesh.GetVertexPosition(other) - position).Normalized(), towardsEnd);
      if (along < furthestBack) {
        furthestBack = along;
        from = other;
      }
    }
    if (from == 0) return {};
  }
  std::vector<int> order{from};
  const std::vector<int> rest = TurningFrom(store, vertex, from, side);
  order.insert(order.end(), rest.begin(), rest.end());
  return order;
}

/// Of the paths within `bound` along the reaches whose inner vertices `admits`, the outermost on
/// one side: each step takes the first neighbour, turning from where the path came, from which
/// the end is still reached within the bound, and steps back from a vertex that leads nowhere.
/// Empty when there is no such path.
std::vector<int> OutermostPath(const VKMIPolyMesh& mesh,
                               const std::unordered_map<int, Reach>& reaches, int start, int end,
                               double bound, Side side, const std::function<bool(int)>& admits) {
  const vkm::TriangleStore& store = mesh.Store();
  std::vector<int> path{start};
  std::vector<double> walked{0};
  std::unordered_set<int> isOnPath{start};
  std::unordered_set<int> isDead;
  while (!path.empty() && path.back() != end) {
    const int vertex = path.back();
    const VKMMathPoint position = mesh.GetVertexPosition(vertex);
    const std::vector<int> candidates =
        path.size() == 1 ? FirstSteps(mesh, vertex, end, side)
                         : TurningFrom(store, vertex, path[path.size() - 2], side);
    int next = 0;
    double length = 0;
    for (const int other : candidates) {
      const auto reach = reaches.find(other);
      if (reach == reaches.end() || isOnPath.contains(other) || isDead.contains(other)) continue;
      length = walked.back() + position.DistanceTo(mesh.GetVertexPosition(other));
      if (length + reach->second.length <= bound && (other == end || admits(other))) {
        next = other;
        break;
      }
    }
    if (next == 0) {
      isDead.insert(vertex);
      isOnPath.erase(vertex);
      path.pop_back();
      walked.pop_back();
      continue;
    }
    path.push_back(next);
    walked.push_back(length);
    isOnPath.insert(next);
  }
  return path;
}

/// How far a path strays from the straight line through its ends: the integral along it of the
/// squared distance to that line. It is the same read from either end and on any copy.
double StrayOf(const VKMIPolyMesh& mesh, const std::vector<int>& path) {
  const VKMMathPoint origin = mesh.GetVertexPosition(path.front());
  const VKMMathVector line = mesh.GetVertexPosition(path.back()) - origin;
  const auto offset = [&](int vertex) {
    return (mesh.GetVertexPosition(vertex) - origin).Across(line);
  };
  double stray = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const VKMMathVector u = offset(path[i - 1]);
    const VKMMathVector v = offset(path[i]);
    const double length =
        mesh.GetVertexPosition(path[i - 1]).DistanceTo(mesh.GetVertexPosition(path[i]));
    stray += length * (u.SquareNorm() + Dot(u, v) + v.SquareNorm()) / 3;
  }
  return stray;
}

/// Of the two outermost paths, the one that keeps nearer the straight line. Reading the winding
/// the other way, or taking the ends the other way round, swaps the two, so the choice follows
/// neither unless both stray alike, as on a mesh that a half turn maps onto itself with its ends
/// swapped; the leftmost is then taken.
std::vector<int> StraighterOf(const VKMIPolyMesh& mesh, std::vector<int> left,
                              std::vector<int> right) {
  if (left == right) return left;
  const double leftStray = StrayOf(mesh, left);
  const double rightStray = StrayOf(mesh, right);
  if (std::abs(leftStray - rightStray) <= kTiedLength * std::max(leftStray, rightStray)) {
    return left;
  }
  return leftStray < rightStray ? left : right;
}

}  // namespace

/// Of the paths that are as short, the outermost on either side, and of those two the one that
/// keeps nearer the straight line. That path depends on the surface alone, not on how its
/// vertices are numbered, where it lies or which end comes first. Paths that keep off the border
/// between their ends come first, since touching it would cut off a piece.
int VKMSmgMeshGeodesicOperator::Run() {
  _path.clear();
  if (!_mesh || !_mesh->IsVertexValid(_start) || !_mesh->IsVertexValid(_end)) return E_INVALIDARG;
  const std::unordered_map<int, Reach> reaches = ReachesOf(*_mesh, _start, _end);
  const auto whole = reaches.find(_start);
  if (whole == reaches.end()) return E_FAIL;
  const double bound = TiedBound(*_mesh, _start, _end, whole->second);
  std::unordered_map<int, bool> isBorder;
  const auto isInside = [&](int vertex) {
    const auto [known, isNew] = isBorder.try_emplace(vertex, false);
    if (isNew) known->second = IsOnBorder(_mesh->Store(), vertex);
    return !known->second;
  };
  const auto outermost = [&](Side side) {
    std::vector<int> path = OutermostPath(*_mesh, reaches, _start, _end, bound, side, isInside);
    if (path.empty()) {
      path = OutermostPath(*_mesh, reaches, _start, _end, bound, side, [](int) { return true; });
    }
    if (path.empty()) {
      // Only edges without length can close every walk into a loop: take the search's own path.
      path = {_start};
      for (int step = whole->second.next; step != 0; step = reaches.at(step).next) {
        path.push_back(step);
      }
    }
    return path;
  };
  _path = StraighterOf(*_mesh, outermost(Side::Left), outermost(Side::Right));
  return S_OK;
}
