#include "platform/poly/internal/Adjacency.h"

#include <algorithm>

#include "platform/math/LargeArrays.h"

namespace vkm {

Adjacency::Adjacency(const std::vector<TriangleCorners>& corners) : _corners(corners) {
  ResizeWithSpare(_nextLink, 3 * corners.size());
  ResizeWithSpare(_previousLink, 3 * corners.size());
  ResizeWithSpare(_across, corners.size());
  int maxVertex = 0;
  for (const TriangleCorners& triangle : corners) {
    maxVertex = std::max(maxVertex, std::ranges::max(triangle));
  }
  ResizeWithSpare(_lastLink, maxVertex + 1);
  for (int triangle = 1; triangle < std::ssize(corners); ++triangle) {
    if (corners[triangle][0] != 0) LinkCorners(triangle);
  }
  PairAllSides();
}

void Adjacency::Insert(int triangle) {
  _nextLink.resize(3 * _corners.size());
  _previousLink.resize(3 * _corners.size());
  _across.resize(_corners.size());
  const int maxVertex = std::ranges::max(_corners[triangle]);
  if (maxVertex >= std::ssize(_lastLink)) _lastLink.resize(maxVertex + 1);
  LinkCorners(triangle);
  PairSidesAlong(triangle);
}

void Adjacency::Remove(int triangle) {
  for (int side = 0; side < 3; ++side) SetAcross({triangle, side}, 0);
  UnlinkCorners(triangle);
  PairSidesAlong(triangle);
}

int Adjacency::TriangleCountOnEdge(int vertexA, int vertexB) const {
  int count = 0;
  ForEachSide(vertexA, vertexB, [&](int, int) { ++count; });
  return count;
}

// Walking both rings in step keeps a spoke of a large fan as cheap as any other edge.
int Adjacency::WithSmallerRing(int vertexA, int vertexB) const {
  const int lastA = LastLink(vertexA);
  const int lastB = LastLink(vertexB);
  if (lastA == 0) return vertexA;
  if (lastB == 0) return vertexB;
  for (int linkA = lastA, linkB = lastB;;) {
    linkA = _nextLink[linkA];
    if (linkA == lastA) return vertexA;
    linkB = _nextLink[linkB];
    if (linkB == lastB) return vertexB;
  }
}

void Adjacency::LinkCorners(int triangle) {
  for (int corner = 0; corner < 3; ++corner) {
    const int link = 3 * triangle + corner;
    int& last = _lastLink[_corners[triangle][corner]];
    if (last == 0) {
      _nextLink[link] = _previousLink[link] = link;
    } else {
      const int first = _nextLink[last];
      _nextLink[link] = first;
      _previousLink[link] = last;
      _nextLink[last] = link;
      _previousLink[first] = link;
    }
    last = link;
  }
}

void Adjacency::UnlinkCorners(int triangle) {
  for (int corner = 0; corner < 3; ++corner) {
    const int link = 3 * triangle + corner;
    int& last = _lastLink[_corners[triangle][corner]];
    const int previous = _previousLink[link];
    const int next = _nextLink[link];
    _nextLink[previous] = next;
    _previousLink[next] = previous;
    if (last == link) last = previous == link ? 0 : previous;
  }
}

// Each edge is met at its lower vertex, where sorting the spokes brings its sides together.
void Adjacency::PairAllSides() {
  struct Spoke {
    int end;
    Side side;
  };
  std::vector<Spoke> spokes;
  for (int vertex = 1; vertex < std::ssize(_lastLink); ++vertex) {
    spokes.clear();
    ForEachCorner(vertex, [&](int triangle, int corner) {
      const TriangleCorners& corners = _corners[triangle];
      if (RepeatsVertex(corners)) return;
      const int next = corners[NextCorner(corner)];
      const int previous = corners[PreviousCorner(corner)];
      if (next > vertex) spokes.push_back({next, {triangle, corner}});
      if (previous > vertex) spokes.push_back({previous, {triangle, PreviousCorner(corner)}});
    });
    std::ranges::sort(spokes, {}, &Spoke::end);
    for (std::size_t first = 0, last = 0; first < spokes.size(); first = last) {
      while (last < spokes.size() && spokes[last].end == spokes[first].end) ++last;
      if (last - first == 2) Pair(spokes[first].side, spokes[first + 1].side);
    }
  }
}

void Adjacency::PairSidesAlong(int triangle) {
  const TriangleCorners& corners = _corners[triangle];
  if (RepeatsVertex(corners)) return;
  for (int corner = 0; corner < 3; ++corner) {
    std::array<Side, 2> sides{};
    int count = 0;
    ForEachSide(corners[corner], corners[NextCorner(corner)], [&](int other, int side) {
      SetAcross({other, side}, 0);
      if (count < 2) sides[count] = {other, side};
      ++count;
    });
    if (count == 2) Pair(sides[0], sides[1]);
  }
}

void Adjacency::Pair(Side first, Side second) {
  const bool startTogether =
      _corners[first.triangle][first.index] == _corners[second.triangle][second.index];
  const int sign = startTogether ? -1 : 1;
  SetAcross(first, sign * second.triangle);
  SetAcross(second, sign * first.triangle);
}

void Adjacency::SetAcross(Side side, int value) {
  int& across = _across[side.triangle][side.index];
  _clashCount += (value < 0) - (across < 0);
  across = value;
}

}  // namespace vkm
