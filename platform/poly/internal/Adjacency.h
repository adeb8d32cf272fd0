#pragma once

#include <cstdlib>
#include <vector>

#include "platform/poly/MeshElements.h"

namespace vkm {

/// The triangles around each vertex and across each side, for the corner table of a store.
///
/// The corners at one vertex form a ring of links in flat arrays, so nothing is allocated per
/// vertex and any fan, manifold or not, is found whole. The ring is linked both ways, so that a
/// triangle leaves it in constant time whatever the valences of its corners.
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
  int TriangleCountOnEdge(int vertexA, int vertexB) const;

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
    ForEachCorner(WithSmallerRing(vertexA, vertexB), [&](int triangle, int) {
      if (RepeatsVertex(_corners[triangle])) return;
      const int side = SideOf(_corners[triangle], vertexA, vertexB);
      if (side >= 0) visit(triangle, side);
    });
  }

private:
  struct Side {
    int triangle;
    int index;
  };

  int LastLink(int vertex) const {
    return vertex >= 1 && vertex < static_cast<int>(_lastLink.size()) ? _lastLink[vertex] : 0;
  }
  int WithSmallerRing(int vertexA, int vertexB) const;
  void LinkCorners(int triangle);
  void UnlinkCorners(int triangle);
  void PairAllSides();
  void PairSidesAlong(int triangle);
  void Pair(Side first, Side second);
  void SetAcross(Side side, int value);

  const std::vector<TriangleCorners>& _corners;
  std::vector<int> _lastLink;               // by vertex; a link is 3 * triangle + corner
  std::vector<int> _nextLink;               // by link
  std::vector<int> _previousLink;           // by link, so that a corner leaves its ring at once
  std::vector<std::array<int, 3>> _across;  // the neighbours, negated where they clash
  int _clashCount = 0;
};

}  // namespace vkm
