#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/poly/MeshElements.h"

namespace vkm {

/// The triangles around each vertex and across each side, for the corner table of a store.
///
/// The corners at one vertex form a ring of links in flat arrays, so nothing is allocated per
/// vertex and any fan, manifold or not, is found whole. The ring is linked both ways, so that a
/// triangle leaves it in constant time whatever the valences of its corners.
///
/// A side paired across an edge of two triangles knows its partner. The sides of an edge of three
/// or more triangles, rare on scans, are listed under the edge, each with its place in the list.
/// Removing a triangle therefore frees or re-pairs each of its sides in constant expected time,
/// whatever the valences of its corners. Each vertex counts the sides at it that have no
/// neighbour, which every change of a pairing keeps in constant time, and on request the vertices
/// fall into classes of the borders through them, which only merge, at about the same cost. Adding
/// one walks the rings of each edge's ends in step, up to the first triangle already on the edge or
/// the end of the smaller ring, unless the edge is listed.
class Adjacency {
public:
  /// Keeps a reference to `corners`, in which entry 0 and the removed triangles are zeros.
  explicit Adjacency(const std::vector<TriangleCorners>& corners);

  /// To be called once the triangle is in the table.
  void Insert(int triangle);
  /// To be called while the triangle is still in the table.
  void Remove(int triangle);

  int Neighbour(int triangle, int side) const { return std::abs(_across[triangle][side]); }
  /// Whether the neighbour runs along the side in the same direction, against a common winding.
  bool Clashes(int triangle, int side) const { return _across[triangle][side] < 0; }
  bool HasClashes() const { return _clashCount > 0; }
  bool IsUsed(int vertex) const { return LastLink(vertex) != 0; }
  /// How many sides at the vertex have no neighbour, of the triangles that lie on edges. None
  /// means that every edge at it has exactly two triangles, so that those triangles close into
  /// rings about it, where each of them reaches both its neighbours at the vertex the other way
  /// round: one ring, or several where closed fans touch at the vertex, each whole.
  int OpenSidesAt(int vertex) const {
    return vertex >= 1 && vertex < static_cast<int>(_openSides.size()) ? _openSides[vertex] : 0;
  }
  /// Has the vertices fall into classes of the borders through them from now on, at the cost of a
  /// pass the first time, and about a constant for each side that opens later.
  void KeepBorderClasses();
  /// The class of the borders through a vertex, while they are kept, else 0. The two ends of a
  /// side without exactly one neighbour are in one class, and classes only ever merge, so that
  /// each holds every vertex of the loops of such sides through its own, and perhaps more: two
  /// vertices of different classes lie on no common loop. Near constant time.
  int BorderClassOf(int vertex) const;
  int TriangleCountOnEdge(int vertexA, int vertexB) const;
  /// How many triangles share the edge of a side, the triangle's own included: 0 for a triangle
  /// that repeats a vertex. Constant time.
  int TriangleCountOnEdgeOf(int triangle, int side) const;

  /// Calls `visit(triangle, corner)` for each corner at the vertex, in no particular order.
  template <class Visit>
  void ForEachCorner(int vertex, Visit visit) const {
    const int last = LastLink(vertex);
    if (last == 0) return;
    int link = last;
    do {
      link = _nextLink[link];
      visit(link / 3, link % 3);
    } while (link != last);
  }

  /// Calls `visit(triangle, side)` for each side on the edge, in no particular order.
  template <class Visit>
  void ForEachSide(int vertexA, int vertexB, Visit visit) const {
    if (const std::vector<int>* sides = CrowdedSides(vertexA, vertexB)) {
      for (const int link : *sides) visit(link / 3, link % 3);
      return;
    }
    ForEachCorner(WithSmallerRing(vertexA, vertexB), [&](int triangle, int) {
      if (RepeatsVertex(_corners[triangle])) return;
      const int side = SideOf(_corners[triangle], vertexA, vertexB);
      if (side >= 0) visit(triangle, side);
    });
  }

  /// Calls `visit(triangle, side)` for each other side on the edge of a side, in no particular
  /// order: at most one unless the edge has three or more triangles.
  template <class Visit>
  void ForEachOtherSide(int triangle, int side, Visit visit) const {
    if (const int across = Neighbour(triangle, side); across != 0) {
      visit(across, PartnerSide(triangle, side));
    } else if (const std::vector<int>* sides = CrowdedSidesOf(triangle, side)) {
      for (const int link : *sides) {
        if (link != 3 * triangle + side) visit(link / 3, link % 3);
      }
    }
  }

  /// Calls `visit(triangle, side)` for each other side on the edge of a side whose neighbour
  /// depends on whether that side is there: the one across, or both others on an edge of three.
  /// The sides of an edge of four or more triangles have no neighbour either way.
  template <class Visit>
  void ForEachSidePairedBy(int triangle, int side, Visit visit) const {
    if (Neighbour(triangle, side) != 0 || TriangleCountOnEdgeOf(triangle, side) == 3) {
      ForEachOtherSide(triangle, side, visit);
    }
  }

private:
  struct Side {
    int triangle;
    int index;
  };

  int LastLink(int vertex) const {
    return vertex >= 1 && vertex < static_cast<int>(_lastLink.size()) ? _lastLink[vertex] : 0;
  }
  /// The side of the neighbour across a paired side.
  int PartnerSide(int triangle, int side) const {
    const TriangleCorners& corners = _corners[triangle];
    return SideOf(_corners[Neighbour(triangle, side)], corners[side], corners[NextCorner(side)]);
  }
  /// The links of the sides on the edge, if it has three or more triangles; else null.
  const std::vector<int>* CrowdedSides(int vertexA, int vertexB) const;
  const std::vector<int>* CrowdedSidesOf(int triangle, int side) const;
  int WithSmallerRing(int vertexA, int vertexB) const;
  /// A side on the edge other than `side`, found around the smaller ring of its ends.
  std::optional<Side> FindOtherSide(Side side) const;
  void LinkCorners(int triangle);
  void UnlinkCorners(int triangle);
  void PairAllSides();
  void JoinEdge(Side side);
  void LeaveEdge(Side side);
  void Crowd(std::uint64_t edge, std::vector<int> links);
  void Pair(Side first, Side second);
  void SetAcross(Side side, int value);
  /// Adds `change` to the open sides at both ends of each side of a triangle on edges.
  void CountOpenSides(int triangle, int change);
  void ResizeVertices(int vertexCount);
  /// Puts the ends of each side of the triangle without a neighbour into one class.
  void JoinBorderClassesOf(int triangle);
  void JoinBorderClassesOf(Side side);
  void JoinBorderClasses(int vertexA, int vertexB);

  const std::vector<TriangleCorners>& _corners;
  std::vector<int> _lastLink;               // by vertex; a link is 3 * triangle + corner
  std::vector<int> _nextLink;               // by link
  std::vector<int> _previousLink;           // by link, so that a corner leaves its ring at once
  std::vector<std::array<int, 3>> _across;  // the neighbours, negated where they clash
  std::vector<int> _openSides;              // by vertex
  // By vertex: the next vertex towards the root of its class, or 0 at the root, whose rank bounds
  // the depth below it. Finding a class halves the paths that it follows.
  mutable std::vector<int> _borderParent;
  std::vector<std::uint8_t> _borderRank;
  bool _areBorderClassesKept = false;
  int _clashCount = 0;
  // Only looked up, never walked, so that no answer depends on the order of a hash table. The
  // link of side k of a triangle is that of its corner k.
  std::unordered_map<std::uint64_t, std::vector<int>> _crowdedSides;  // by edge
  std::unordered_map<int, int> _crowdedPlaces;  // by link of a side there: its place in the list
};

}  // namespace vkm
