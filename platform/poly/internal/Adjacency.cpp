/*
 * Keeps three linked views of a triangle table in step as triangles come and go: a ring of corners
 * around each vertex, the partner across each side, and a list for each edge of three or more
 * triangles. Zero means "none" throughout, which works because triangle 0 and vertex 0 are never
 * linked. An arriving triangle is linked into its rings first, then counted as fully open, then
 * joined to its edges; a leaving one goes through the reverse. Pairings change through one setter,
 * which also adjusts the open-side and clash counts. The optional border classes are a union-find
 * forest fed by sides that open.
 */
#include "platform/poly/internal/Adjacency.h"

#include <algorithm>
#include <utility>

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
  ResizeWithSpare(_openSides, maxVertex + 1);
  // Every side starts open; pairing them closes them.
  for (int triangle = 1; triangle < std::ssize(corners); ++triangle) {
    if (corners[triangle][0] == 0) continue;
    LinkCorners(triangle);
    CountOpenSides(triangle, 1);
  }
  PairAllSides();
}

void Adjacency::KeepBorderClasses() {
  if (_areBorderClassesKept) return;
  // Set before the pass below, because the join methods return at once while the flag is off.
  _areBorderClassesKept = true;
  ResizeWithSpare(_borderParent, _lastLink.size());
  ResizeWithSpare(_borderRank, _lastLink.size());
  for (int triangle = 1; triangle < std::ssize(_corners); ++triangle) {
    if (_corners[triangle][0] != 0) JoinBorderClassesOf(triangle);
  }
}

void Adjacency::Insert(int triangle) {
  // The table may have grown since the last call, and the steps below index these arrays by the
  // new triangle.
  _nextLink.resize(3 * _corners.size());
  _previousLink.resize(3 * _corners.size());
  _across.resize(_corners.size());
  const int maxVertex = std::ranges::max(_corners[triangle]);
  if (maxVertex >= std::ssize(_lastLink)) ResizeVertices(maxVertex + 1);
  LinkCorners(triangle);
  // Counting comes before joining: each pairing takes its sides off counts that must already
  // include them.
  CountOpenSides(triangle, 1);
  if (RepeatsVertex(_corners[triangle])) return;
  for (int side = 0; side < 3; ++side) JoinEdge({triangle, side});
  // The sides left open start borders or join them; one on a crowded edge has the ends of the two
  // sides that it unpaired.
  JoinBorderClassesOf(triangle);
}

// New entries are zero, which reads as an empty ring, no open sides and, for the classes, a root
// of rank 0.
void Adjacency::ResizeVertices(int vertexCount) {
  _lastLink.resize(vertexCount);
  _openSides.resize(vertexCount);
  if (_areBorderClassesKept) {
    _borderParent.resize(vertexCount);
    _borderRank.resize(vertexCount);
  }
}

int Adjacency::BorderClassOf(int vertex) const {
  if (!_areBorderClassesKept || vertex < 1 || vertex >= std::ssize(_borderParent)) return 0;
  while (const int parent = _borderParent[vertex]) {
    const int grandparent = _borderParent[parent];
    if (grandparent == 0) return parent;
    // Halves the path on the way up, changing no answer. With parents 5 to 4, 4 to 3 and 3 to 2, a
    // search from 5 hangs 5 directly under 3, goes on from 3 and returns 2.
    _borderParent[vertex] = grandparent;
    vertex = grandparent;
  }
  return vertex;
}

void Adjacency::JoinBorderClassesOf(int triangle) {
  if (!_areBorderClassesKept || RepeatsVertex(_corners[triangle])) return;
  for (int side = 0; side < 3; ++side) {
    // Sides on a crowded edge also hold 0 here, so their ends are joined just like those of a side
    // alone on its edge.
    if (_across[triangle][side] == 0) JoinBorderClassesOf({triangle, side});
  }
}

void Adjacency::JoinBorderClassesOf(Side side) {
  if (!_areBorderClassesKept) return;
  const TriangleCorners& corners = _corners[side.triangle];
  JoinBorderClasses(corners[side.index], corners[NextCorner(side.index)]);
}

void Adjacency::JoinBorderClasses(int vertexA, int vertexB) {
  int rootA = BorderClassOf(vertexA);
  int rootB = BorderClassOf(vertexB);
  // Needed for more than speed: a root made its own parent would keep BorderClassOf looping for
  // ever.
  if (rootA == rootB) return;
  if (_borderRank[rootA] < _borderRank[rootB]) std::swap(rootA, rootB);
  _borderParent[rootB] = rootA;
  // Only a merge of equal ranks deepens the tree. A root of rank r thus has at least 2^r vertices
  // in its class, so the rank fits easily in a byte.
  if (_borderRank[rootA] == _borderRank[rootB]) ++_borderRank[rootA];
}

// Leaving the edges first reopens the paired sides, so that each corner again accounts for exactly
// the two open sides that are then subtracted. The corners must still be in the table, as edge
// keys and rings are found from them.
void Adjacency::Remove(int triangle) {
  if (!RepeatsVertex(_corners[triangle])) {
    for (int side = 0; side < 3; ++side) LeaveEdge({triangle, side});
  }
  CountOpenSides(triangle, -1);
  UnlinkCorners(triangle);
}

int Adjacency::TriangleCountOnEdge(int vertexA, int vertexB) const {
  int count = 0;
  ForEachSide(vertexA, vertexB, [&](int, int) { ++count; });
  return count;
}

int Adjacency::TriangleCountOnEdgeOf(int triangle, int side) const {
  if (RepeatsVertex(_corners[triangle])) return 0;
  if (Neighbour(triangle, side) != 0) return 2;
  const std::vector<int>* sides = CrowdedSidesOf(triangle, side);
  return sides != nullptr ? static_cast<int>(sides->size()) : 1;
}

// The pointer lasts only while the edge stays listed: LeaveEdge erases the entry once two sides
// are left.
const std::vector<int>* Adjacency::CrowdedSides(int vertexA, int vertexB) const {
  if (_crowdedSides.empty()) return nullptr;
  const auto found = _crowdedSides.find(UndirectedKey(vertexA, vertexB));
  return found != _crowdedSides.end() ? &found->second : nullptr;
}

const std::vector<int>* Adjacency::CrowdedSidesOf(int triangle, int side) const {
  const TriangleCorners& corners = _corners[triangle];
  return CrowdedSides(corners[side], corners[NextCorner(side)]);
}

// Walking both rings in step keeps a spoke of a large fan as cheap as any other edge.
int Adjacency::WithSmallerRing(int vertexA, int vertexB) const {
  const int lastA = LastLink(vertexA);
  const int lastB = LastLink(vertexB);
  if (lastA == 0) return vertexA;
  if (lastB == 0) return vertexB;
  // The first walk to come back to its start has the smaller ring. With rings of 3 and 50 corners
  // it ends on the third step; a tie goes to `vertexA`.
  for (int linkA = lastA, linkB = lastB;;) {
    linkA = _nextLink[linkA];
    if (linkA == lastA) return vertexA;
    linkB = _nextLink[linkB];
    if (linkB == lastB) return vertexB;
  }
}

// A side on the edge is in both rings of its ends, so walking both in step finds it, or shows
// that there is none, within twice the smaller valence.
std::optional<Adjacency::Side> Adjacency::FindOtherSide(Side side) const {
  const TriangleCorners& corners = _corners[side.triangle];
  const int vertexA = corners[side.index];
  const int vertexB = corners[NextCorner(side.index)];
  const auto sideAt = [&](int link) -> std::optional<Side> {
    const int triangle = link / 3;
    if (triangle == side.triangle || RepeatsVertex(_corners[triangle])) return std::nullopt;
    const int index = SideOf(_corners[triangle], vertexA, vertexB);
    if (index < 0) return std::nullopt;
    return Side{triangle, index};
  };
  const int lastA = LastLink(vertexA);
  const int lastB = LastLink(vertexB);
  for (int linkA = lastA, linkB = lastB;;) {
    linkA = _nextLink[linkA];
    if (const std::optional<Side> found = sideAt(linkA)) return found;
    // Tested after the link is examined, so that the last corner is not skipped. One full ring is
    // proof enough, since a triangle on the edge has a corner in both.
    if (linkA == lastA) return std::nullopt;
    linkB = _nextLink[linkB];
    if (const std::optional<Side> found = sideAt(linkB)) return found;
    if (linkB == lastB) return std::nullopt;
  }
}

// Puts each corner between the last and the first of its ring and makes it the new last. Corner 2
// of triangle 4 is link 14, and 14 / 3 and 14 % 3 give both back. A triangle that repeats a vertex
// is in that ring once for each such corner.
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
    // A corner that is its own predecessor was alone, so the ring becomes empty; otherwise the one
    // before it becomes the last.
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
      // Taking only higher ends collects each side once. Triangle (5, 2, 9) gives its sides to 9
      // and to 5 at vertex 2, and the side between 9 and 5 at vertex 5.
      if (next > vertex) spokes.push_back({next, {triangle, corner}});
      if (previous > vertex) spokes.push_back({previous, {triangle, PreviousCorner(corner)}});
    });
    std::ranges::sort(spokes, {}, &Spoke::end);
    for (std::size_t first = 0, last = 0; first < spokes.size(); first = last) {
      while (last < spokes.size() && spokes[last].end == spokes[first].end) ++last;
      // A run of one side stays open as it was counted, two become partners, and more are listed
      // with no neighbour.
      if (last - first == 2) {
        Pair(spokes[first].side, spokes[first + 1].side);
      } else if (last - first > 2) {
        std::vector<int> links;
        for (std::size_t index = first; index < last; ++index) {
          links.push_back(3 * spokes[index].side.triangle + spokes[index].side.index);
        }
        Crowd(UndirectedKey(vertex, spokes[first].end), std::move(links));
      }
    }
  }
}

// Handles the four states that an edge can be in: already listed, without another side, with one
// open side, or with a pair that this third side breaks up.
void Adjacency::JoinEdge(Side side) {
  const TriangleCorners& corners = _corners[side.triangle];
  const std::uint64_t edge = UndirectedKey(corners[side.index], corners[NextCorner(side.index)]);
  const int link = 3 * side.triangle + side.index;
  if (!_crowdedSides.empty()) {
    if (const auto crowded = _crowdedSides.find(edge); crowded != _crowdedSides.end()) {
      _crowdedPlaces[link] = static_cast<int>(crowded->second.size());
      crowded->second.push_back(link);
      return;
    }
  }
  // An edge that is not listed has at most two sides, and a paired side knows the other.
  const std::optional<Side> other = FindOtherSide(side);
  if (!other) return;
  const int across = Neighbour(other->triangle, other->index);
  if (across == 0) {
    Pair(side, *other);
    return;
  }
  // Worked out before the pairing is cleared, because PartnerSide reads the neighbour from it. If
  // triangles 7 and 9 were paired and 12 arrives, all three end up listed and without a neighbour.
  const Side partner{across, PartnerSide(other->triangle, other->index)};
  SetAcross(*other, 0);
  SetAcross(partner, 0);
  Crowd(edge, {3 * other->triangle + other->index, 3 * partner.triangle + partner.index, link});
}

void Adjacency::LeaveEdge(Side side) {
  if (const int across = Neighbour(side.triangle, side.index); across != 0) {
    const Side partner{across, PartnerSide(side.triangle, side.index)};
    SetAcross(partner, 0);
    SetAcross(side, 0);
    // The side that leaves has the same ends.
    JoinBorderClassesOf(partner);
    return;
  }
  if (_crowdedPlaces.empty()) return;
  const int link = 3 * side.triangle + side.index;
  const auto found = _crowdedPlaces.find(link);
  if (found == _crowdedPlaces.end()) return;  // a side alone on its edge
  const int place = found->second;
  _crowdedPlaces.erase(found);
  const TriangleCorners& corners = _corners[side.triangle];
  const auto crowded =
      _crowdedSides.find(UndirectedKey(corners[side.index], corners[NextCorner(side.index)]));
  std::vector<int>& links = crowded->second;
  // The last side takes the place of the one that leaves.
  if (links.back() != link) {
    links[place] = links.back();
    _crowdedPlaces[links[place]] = place;
  }
  links.pop_back();
  if (links.size() > 2) return;
  // Copied out first, since erasing the edge's entry destroys `links`. The two sides left must be
  // unlisted before they are paired, as a side is either paired or listed, not both.
  const Side first{links[0] / 3, links[0] % 3};
  const Side second{links[1] / 3, links[1] % 3};
  _crowdedPlaces.erase(links[0]);
  _crowdedPlaces.erase(links[1]);
  _crowdedSides.erase(crowded);
  Pair(first, second);
}

// Expects an edge that is not yet listed and sides that have no neighbour. The places are noted
// before the list is moved away.
void Adjacency::Crowd(std::uint64_t edge, std::vector<int> links) {
  for (int place = 0; place < std::ssize(links); ++place) _crowdedPlaces[links[place]] = place;
  _crowdedSides.emplace(edge, std::move(links));
}

void Adjacency::Pair(Side first, Side second) {
  // Under a common winding two neighbours run along their edge in opposite directions. Triangles 4
  // as (1, 2, 3) and 6 as (1, 2, 5) both run from 1 to 2, so they store -6 and -4.
  const bool startTogether =
      _corners[first.triangle][first.index] == _corners[second.triangle][second.index];
  const int sign = startTogether ? -1 : 1;
  SetAcross(first, sign * second.triangle);
  SetAcross(second, sign * first.triangle);
}

void Adjacency::SetAcross(Side side, int value) {
  int& across = _across[side.triangle][side.index];
  // Each difference of tests is -1, 0 or 1, so setting a value of the same kind again changes no
  // count. Going from 0 to -6 adds one clash and takes one open side from both ends. A clashing
  // pair counts twice, once per side.
  _clashCount += (value < 0) - (across < 0);
  if (const int opened = (value == 0) - (across == 0); opened != 0) {
    const TriangleCorners& corners = _corners[side.triangle];
    _openSides[corners[side.index]] += opened;
    _openSides[corners[NextCorner(side.index)]] += opened;
  }
  across = value;
}

// Right only while all three sides are without a neighbour: a lone triangle adds 2 at each corner,
// and removal takes the same 2 away.
void Adjacency::CountOpenSides(int triangle, int change) {
  const TriangleCorners& corners = _corners[triangle];
  if (RepeatsVertex(corners)) return;
  // Each corner is an end of two sides.
  for (const int vertex : corners) _openSides[vertex] += 2 * change;
}

}  // namespace vkm
