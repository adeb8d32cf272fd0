/*
 * Finds the antipodal pairs of a convex polygon's vertices by rotating calipers, and derives from
 * them the diameter, the narrowest enclosing strip and four points from two long pairs.
 * GetPairsFromRotatingCalipers makes the list that the other queries take as an argument. Pairs
 * hold indices into the copied vertices, so a list is meaningful only for the polygon it came
 * from.
 */
#include "VKMCldCalliperOper.h"

#include <algorithm>
#include <numeric>

#include "inspection/CheckedAccess.h"
#include "platform/math/Predicates.h"

namespace {

// A convex polygon has at most three pairs for two vertices; the sweep may list a few twice.
constexpr std::size_t kMostPairsPerVertex = 4;

/// For each vertex, the vertices that are paired with it, in the order of the pairs.
std::vector<std::vector<int>> Partners(std::size_t vertexCount,
                                       const std::vector<IndexAntipodalPair>& pairs) {
  std::vector<std::vector<int>> partners(vertexCount);
  for (const auto& [first, second] : pairs) {
    vkm::At(partners, first).push_back(second);
    if (second != first) vkm::At(partners, second).push_back(first);
  }
  return partners;
}

// Repeats multiply: {2, 2, 3} and {2, 4} give {2, 2}.
std::vector<int> Common(const std::vector<int>& ofStart, const std::vector<int>& ofEnd) {
  std::vector<int> common;
  for (const int vertex : ofEnd) {
    common.insert(common.end(), std::ranges::count(ofStart, vertex), vertex);
  }
  return common;
}

}  // namespace

VKMCldCalliperOper::VKMCldCalliperOper(const std::vector<VKMMathPoint2D>* vertices) {
  if (vertices) _vertices = *vertices;
}

int VKMCldCalliperOper::Next(int vertex) const {
  return vertex + 1 == std::ssize(_vertices) ? 0 : vertex + 1;
}

double VKMCldCalliperOper::Length(const IndexAntipodalPair& pair) const {
  return vkm::At(_vertices, pair.first).DistanceTo(vkm::At(_vertices, pair.second));
}

// The cross product is twice the triangle's signed area, positive when i, j, k run
// counter-clockwise.
double VKMCldCalliperOper::Area(int i, int j, int k) const {
  const VKMMathPoint2D& apex = vkm::At(_vertices, i);
  return Cross(vkm::At(_vertices, j) - apex, vkm::At(_vertices, k) - apex);
}

std::vector<IndexAntipodalPair> VKMCldCalliperOper::GetPairsFromRotatingCalipers() const {
  if (_vertices.empty()) return {};
  int near = static_cast<int>(_vertices.size()) - 1;
  int far = 0;
  // Positive when the vertex after `far` is farther from the side after `near` than `far` is.
  const auto rise = [&] {
    return vkm::CrossSign(_vertices[near], _vertices[Next(near)], _vertices[far],
                          _vertices[Next(far)]);
  };
  while (rise() > 0) far = Next(far);
  // The sweep takes near from 0 to this vertex while far goes from here round to 0. The unit
  // square (0,0), (1,0), (1,1), (0,1) starts with far at 1 and yields the pairs 0-1, 0-2, 0-3,
  // 1-2, 1-3 and 1-0.
  const int firstFar = far;

  std::vector<IndexAntipodalPair> pairs;
  while (far != 0) {
    if (pairs.size() > kMostPairsPerVertex * _vertices.size()) return {};  // not convex
    near = Next(near);
    pairs.push_back({near, far});
    while (rise() > 0) {
      far = Next(far);
      // The pair of these two opened the list, so it is not added again.
      if (near == firstFar && far == 0) return pairs;
      pairs.push_back({near, far});
    }
    // On parallel sides both ends of the far side are equally distant, so the next vertex is
    // paired too while far stays.
    if (rise() == 0) {
      pairs.push_back({near, Next(far)});
      if (near == firstFar && Next(far) == 0) break;
    }
  }
  return pairs;
}

double VKMCldCalliperOper::GetMaximumDiameter(std::vector<IndexAntipodalPair> pairs,
                                              int* position) const {
  if (pairs.empty()) return 0;
  // A tie goes to the earliest pair.
  const auto longest = std::ranges::max_element(pairs, {}, [&](auto& p) { return Length(p); });
  if (position) *position = static_cast<int>(longest - pairs.begin());
  return Length(*longest);
}

// Returns the vertices paired with both ends of the side that starts at the given vertex; side 0
// of the unit square gives 2 and 3.
std::vector<int> VKMCldCalliperOper::GetCommunVertex(int vertex,
                                                     std::vector<IndexAntipodalPair> pairs) const {
  const auto partners = Partners(_vertices.size(), pairs);
  const std::vector<int>& ofStart = vkm::At(partners, vertex);
  return Common(ofStart, partners[Next(vertex)]);
}

// A convex polygon's narrowest strip lies along one of its sides, so trying each side with its
// opposite vertices suffices.
VKMCldLinearTolZone VKMCldCalliperOper::GetMinimumWidth(
    std::vector<IndexAntipodalPair> pairs) const {
  const auto partners = Partners(_vertices.size(), pairs);
  VKMCldLinearTolZone narrowest({}, {}, {1, 0});
  double least = VKMdoubleMax;
  for (int side = 0; side < std::ssize(_vertices); ++side) {
    const VKMMathPoint2D& start = _vertices[side];
    const VKMMathPoint2D& end = _vertices[Next(side)];
    for (const int opposite : Common(partners[side], partners[Next(side)])) {
      const VKMCldLinearTolZone strip(start, _vertices[opposite], end - start);
      // Strips of no width are skipped; if none qualifies, the initial zone is returned.
      if (strip.GetWidth() > 0 && strip.GetWidth() < least) {
        least = strip.GetWidth();
        narrowest = strip;
      }
    }
  }
  return narrowest;
}

void VKMCldCalliperOper::Get4PointsFromDiameter(std::vector<IndexAntipodalPair> pairs,
                                                int* const positions) const {
  if (!positions) return;
  if (pairs.size() < 2) return std::iota(positions, positions + 4, 0);

  std::ranges::stable_sort(pairs, std::ranges::greater(), [&](auto& p) { return Length(p); });
  const IndexAntipodalPair longest = pairs.front();
  const auto isFree = [&](int v) { return v != longest.first && v != longest.second; };
  // The search ends before the last pair, so a failed one still yields a valid element, the
  // shortest pair, which may share a vertex with the longest.
  const IndexAntipodalPair other = *std::find_if(pairs.begin() + 1, pairs.end() - 1, [&](auto& p) {
    return isFree(p.first) && isFree(p.second);
  });
  std::ranges::copy(std::array{longest.first, longest.second, other.first, other.second},
                    positions);
}
