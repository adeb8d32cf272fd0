#include "VKMCldConvexHull3DOper.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "inspection/hull/InitialTetrahedron.h"
#include "platform/math/Predicates.h"

namespace {

constexpr int kNoFacet = FacetGestion::kNoFacet;

/// Every point but the tetrahedron's corners, which are exchanged to the end and cut off.
std::vector<int> InsertionOrder(int pointCount, const std::array<int, 4>& corners) {
  std::vector<int> order(pointCount);
  std::iota(order.begin(), order.end(), 0);
  for (const int corner : corners) {
    *std::ranges::find(order, corner) = order.back();
    order.pop_back();
  }
  return order;
}

}  // namespace

EdgeKey::EdgeKey(int from, int to) {
  if (from == to) return;
  first = std::min(from, to);
  second = std::max(from, to);
  orientation = from < to ? 1 : -1;
}

TriangleKey::TriangleKey(int a, int b, int c) {
  if (a == b || b == c || c == a) return;
  std::array sorted{a, b, c};
  std::ranges::sort(sorted);
  first = sorted[0];
  second = sorted[1];
  third = sorted[2];
  // A rotation of an ascending triple falls at exactly one of its three steps.
  orientation = (a > b) + (b > c) + (c > a) == 1 ? 1 : -1;
}

std::pair<int, int> FacetGestion::GetEdgeFacets(const EdgeKey& edge) const {
  const auto record = find(edge);
  return record == end() ? std::pair{kNoFacet, kNoFacet} : record->second;
}

/// Grows the operator's facets and edges from a tetrahedron, point by point.
///
/// A point's turn needs one facet that it sees, or the certainty that it sees none. Both come
/// from the facet whose cone from a fixed inner point holds it: the ray from that point through
/// the new one leaves the hull through this facet, so the new point lies outside the hull exactly
/// when it lies strictly above the facet's plane. The cone is found by a walk over neighbouring
/// facets, from one found lately in about the same direction or else from the previous point's;
/// points in scan order lie close to their predecessor and points in any order soon have a near
/// start, so the walk is short, and there are no waiting lists to redistribute. From the facet
/// found, the visible facets are those connected to it across edges, as each insertion leaves a
/// convex hull.
class VKMCldConvexHull3DOper::Builder {
public:
  explicit Builder(VKMCldConvexHull3DOper& hull)
      : _hull(hull),
        _points(hull._points),
        _fanByStart(hull._points.size(), kNoFacet),
        _spokeRecord(hull._points.size(), kNoRecord) {}

  void Grow(const std::array<int, 4>& corners) {
    CreateTetrahedron(corners);
    FindInnerPoint(corners);
    for (const int point : InsertionOrder(static_cast<int>(_points.size()), corners)) {
      const int seen = SeenFacet(point);
      if (seen != kNoFacet) CreateFacetFromHorizon(point, seen);
    }
    Publish();
  }

private:
  static constexpr int kNoRecord = -1;

  /// An edge record as the facet management keeps it, until the hull is published there.
  struct EdgeRecord {
    EdgeKey key;
    int first = kNoFacet;
    int second = kNoFacet;
  };

  struct Facet {
    std::array<int, 3> winding;
    std::array<int, 3> neighbours;  // across the edge from winding[i] to winding[i + 1]
    std::array<int, 3> records;     // of those edges
    bool removed = false;
    int successor = kNoFacet;  // once removed, a facet that took its place
    int visitedBy = -1;        // the last point whose view reached this facet
    bool visible = false;
  };

  int AddFacet(int a, int b, int c) {
    const int number = static_cast<int>(_facets.size());
    _facets.push_back(
        {{a, b, c}, {kNoFacet, kNoFacet, kNoFacet}, {kNoRecord, kNoRecord, kNoRecord}});
    ++_liveFacets;
    return number;
  }

  void CreateTetrahedron(const std::array<int, 4>& corners) {
    const auto [a, b, c, d] = corners;
    AddFacet(a, c, b);
    AddFacet(b, c, d);
    AddFacet(a, d, c);
    AddFacet(a, b, d);
    // Across (a c), (c b), (b a); (b c), (c d), (d b); (a d), (d c), (c a); (a b), (b d), (d a).
    _facets[0].neighbours = {2, 1, 3};
    _facets[1].neighbours = {0, 2, 3};
    _facets[2].neighbours = {3, 1, 0};
    _facets[3].neighbours = {0, 1, 2};
    _records = {{EdgeKey(a, b), 0, 3}, {EdgeKey(a, c), 0, 2}, {EdgeKey(a, d), 2, 3},
                {EdgeKey(b, c), 0, 1}, {EdgeKey(b, d), 1, 3}, {EdgeKey(c, d), 1, 2}};
    enum { ab, ac, ad, bc, bd, cd };
    _facets[0].records = {ac, bc, ab};
    _facets[1].records = {bc, cd, bd};
    _facets[2].records = {ad, cd, ac};
    _facets[3].records = {ab, bd, ad};
    _walkStart = 3;
  }

  /// The corners' centroid, kept only when it lies strictly inside the tetrahedron: rounding can
  /// put it on a face of a very flat one, and then every point is located by a search.
  void FindInnerPoint(const std::array<int, 4>& corners) {
    VKMMathVector sum;
    for (const int corner : corners) sum += _points[corner].AsVector();
    _inner = VKMMathPoint(sum / 4);
    _hasInner = std::ranges::all_of(_facets, [&](const Facet& facet) {
      const auto [a, b, c] = facet.winding;
      return vkm::Orientation(_points[a], _points[b], _points[c], _inner) < 0;
    });
    _directionSide = std::clamp(static_cast<int>(std::sqrt(_points.size() / 24.0)), 1, 400);
    _startByDirection.assign(6 * _directionSide * _directionSide, kNoFacet);
  }

  /// The live facet that took the place of the one found last in the cell, unless that lies more
  /// than a few insertions back.
  int RecentFacet(int cell) const {
    constexpr int kMaxReplacements = 8;
    int facet = cell >= 0 ? _startByDirection[cell] : kNoFacet;
    for (int step = 0; facet != kNoFacet && _facets[facet].removed; ++step) {
      facet = step < kMaxReplacements ? _facets[facet].successor : kNoFacet;
    }
    return facet;
  }

  /// The cosine of the angle at the inner point between a facet's first corner and `target`.
  double Closeness(int facet, const VKMMathPoint& target) const {
    const VKMMathVector corner = _points[_facets[facet].winding[0]] - _inner;
    const VKMMathVector direction = target - _inner;
    return Dot(corner, direction) / std::sqrt(corner.SquareNorm() * direction.SquareNorm());
  }

  /// The cell of the direction from the inner point, on a cube round it, or -1 for none. Only the
  /// start of a walk depends on it.
  int DirectionCell(int point) const {
    const VKMMathVector direction = _points[point] - _inner;
    int axis = 0;
    for (int other = 1; other < 3; ++other) {
      if (std::abs(direction[other]) > std::abs(direction[axis])) axis = other;
    }
    const double reach = std::abs(direction[axis]);
    if (!(reach > 0) || !std::isfinite(reach)) return -1;
    const auto place = [&](double coordinate) {
      const int cell = static_cast<int>((coordinate / reach + 1) / 2 * _directionSide);
      return std::clamp(cell, 0, _directionSide - 1);
    };
    const int face = 2 * axis + (direction[axis] < 0);
    return (face * _directionSide + place(direction[(axis + 1) % 3])) * _directionSide +
           place(direction[(axis + 2) % 3]);
  }

  bool IsVisible(int point, int facet) const {
    const auto [a, b, c] = _facets[facet].winding;
    return vkm::Orientation(_points[a], _points[b], _points[c], _points[point]) > 0;
  }

  /// A facet that `point` sees, or none when it lies inside the hull or on it.
  int SeenFacet(int point) {
    const int cell = _hasInner ? DirectionCell(point) : -1;
    const int cone = _hasInner ? WalkToCone(point, cell) : kNoFacet;
    if (cone != kNoFacet) {
      // The next point in scan order lies close to this one, inside the hull or not, and so
      // does a later point in the same direction.
      _walkStart = cone;
      if (cell >= 0) _startByDirection[cell] = cone;
      return IsVisible(point, cone) ? cone : kNoFacet;
    }
    for (int facet = 0; facet < std::ssize(_facets); ++facet) {
      if (!_facets[facet].removed && IsVisible(point, facet)) return facet;
    }
    return kNoFacet;
  }

  /// The facet whose closed cone from the inner point holds `point`, by a walk that crosses an
  /// edge whose plane through the inner point separates them. The first edge tried varies, which
  /// keeps the walk from circling; a walk longer than the hull gives up.
  int WalkToCone(int point, int cell) {
    const VKMMathPoint& target = _points[point];
    int facet = _walkStart;
    if (const int recent = RecentFacet(cell); recent != kNoFacet) {
      if (Closeness(recent, target) > Closeness(facet, target)) facet = recent;
    }
    int cameFrom = kNoFacet;
    for (int step = 0; step <= _liveFacets; ++step) {
      const Facet& current = _facets[facet];
      _walkSeed = _walkSeed * 1103515245u + 12345u;
      const int offset = static_cast<int>((_walkSeed >> 16) % 3);
      int next = kNoFacet;
      for (int k = 0; k < 3 && next == kNoFacet; ++k) {
        const int edge = (offset + k) % 3;
        if (current.neighbours[edge] == cameFrom) continue;
        const VKMMathPoint& from = _points[current.winding[edge]];
        const VKMMathPoint& to = _points[current.winding[(edge + 1) % 3]];
        if (vkm::Orientation(_inner, from, to, target) < 0) next = current.neighbours[edge];
      }
      // The edge walked in through separates the point from the facet left, so not from this.
      if (next == kNoFacet) return facet;
      cameFrom = facet;
      facet = next;
    }
    return kNoFacet;
  }

  /// An edge between a facet that the point sees and one that it does not.
  struct HorizonEdge {
    EdgeKey key;  // directed as in the visible facet
    int beyond;   // the facet that stays
  };

  /// The facets that `point` sees, connected to `seen`, and the edges round them.
  void ViewFrom(int point, int seen) {
    _visible.assign(1, seen);
    _horizon.clear();
    _facets[seen].visitedBy = point;
    _facets[seen].visible = true;
    for (std::size_t open = 0; open < _visible.size(); ++open) {
      const int facet = _visible[open];
      for (int edge = 0; edge < 3; ++edge) {
        const int beyond = _facets[facet].neighbours[edge];
        Facet& other = _facets[beyond];
        if (other.visitedBy != point) {
          other.visitedBy = point;
          other.visible = IsVisible(point, beyond);
          if (other.visible) _visible.push_back(beyond);
        }
        if (other.visible) continue;
        const auto& winding = _facets[facet].winding;
        _horizon.push_back({EdgeKey(winding[edge], winding[(edge + 1) % 3]), beyond});
      }
    }
    std::ranges::sort(_horizon,
                      [](const HorizonEdge& a, const HorizonEdge& b) { return a.key < b.key; });
  }

  void RemoveFacet(int facet) {
    for (const int record : _facets[facet].records) {
      auto& [key, first, second] = _records[record];
      (first == facet ? first : second) = kNoFacet;
    }
    _facets[facet].removed = true;
    --_liveFacets;
  }

  /// Enters `facet` in an edge record as the facet management does.
  void RecordFacet(int record, int facet) {
    auto& [key, first, second] = _records[record];
    (first == kNoFacet ? first : second) = facet;
  }

  /// The record of the edge from a horizon vertex to the new point, created by the first of the
  /// two new facets that use it.
  int SpokeRecord(int vertex, const EdgeKey& key) {
    int& record = _spokeRecord[vertex];
    if (record == kNoRecord) {
      record = static_cast<int>(_records.size());
      _records.push_back({key});
    }
    return record;
  }

  /// Makes `facet` the neighbour of `beyond` across the edge that runs from `from` to `to` in
  /// `beyond`, and answers that edge's place in `beyond`.
  int Link(int beyond, int from, int to, int facet) {
    Facet& other = _facets[beyond];
    int edge = 0;
    while (other.winding[edge] != from || other.winding[(edge + 1) % 3] != to) ++edge;
    other.neighbours[edge] = facet;
    return edge;
  }

  void CreateFacetFromHorizon(int point, int seen) {
    ViewFrom(point, seen);
    for (const int facet : _visible) RemoveFacet(facet);

    const int firstNewFacet = static_cast<int>(_facets.size());
    for (const auto& [edge, beyond] : _horizon) {
      const int facet = AddFacet(edge.From(), edge.To(), point);
      const int horizonRecord =
          _facets[beyond].records[Link(beyond, edge.To(), edge.From(), facet)];
      const int toRecord = SpokeRecord(edge.To(), EdgeKey(edge.To(), point));
      const int fromRecord = SpokeRecord(edge.From(), EdgeKey(point, edge.From()));
      RecordFacet(toRecord, facet);
      RecordFacet(fromRecord, facet);
      RecordFacet(horizonRecord, facet);
      _facets[facet].records = {horizonRecord, toRecord, fromRecord};
      _facets[facet].neighbours[0] = beyond;
      _fanByStart[edge.From()] = facet;
    }
    // The horizon is one loop, so the fan's facets meet in pairs at its vertices.
    for (int facet = firstNewFacet; facet < std::ssize(_facets); ++facet) {
      const int next = _fanByStart[_facets[facet].winding[1]];
      _facets[facet].neighbours[1] = next;
      _facets[next].neighbours[2] = facet;
    }
    for (const auto& [edge, beyond] : _horizon) _spokeRecord[edge.From()] = kNoRecord;
    for (const int facet : _visible) _facets[facet].successor = firstNewFacet;
    _walkStart = static_cast<int>(_facets.size()) - 1;
    if (const int cell = DirectionCell(point); cell >= 0) _startByDirection[cell] = _walkStart;
  }

  /// Hands the surviving facets and edge records to the operator's maps, both in key order.
  void Publish() {
    for (int facet = 0; facet < std::ssize(_facets); ++facet) {
      if (_facets[facet].removed) continue;
      const auto [a, b, c] = _facets[facet].winding;
      _hull._facets.emplace_hint(_hull._facets.end(), facet, FacetVisible{TriangleKey(a, b, c)});
    }
    std::erase_if(_records, [](const EdgeRecord& record) {
      return record.first == kNoFacet && record.second == kNoFacet;
    });
    std::ranges::sort(_records, [](auto& a, auto& b) { return a.key < b.key; });
    for (const auto& [key, first, second] : _records) {
      _hull._edges.emplace_hint(_hull._edges.end(), key, std::pair{first, second});
    }
  }

  VKMCldConvexHull3DOper& _hull;
  const std::vector<VKMMathPoint>& _points;
  std::vector<Facet> _facets;     // by number, removed ones included
  std::vector<int> _fanByStart;   // by point: the new facet whose horizon edge starts there
  std::vector<int> _spokeRecord;  // by point: the record of its edge to the point inserted
  std::vector<EdgeRecord> _records;
  int _liveFacets = 0;
  std::vector<int> _visible;
  std::vector<HorizonEdge> _horizon;
  VKMMathPoint _inner;
  bool _hasInner = false;
  int _walkStart = kNoFacet;  // a live facet
  int _directionSide = 1;
  std::vector<int> _startByDirection;  // by direction cell, a facet found there lately
  unsigned _walkSeed = 1;
};

VKMCldConvexHull3DOper::VKMCldConvexHull3DOper(const std::vector<VKMMathPoint>* points) {
  if (points) _points = *points;
}

bool VKMCldConvexHull3DOper::ComputeConvexHull3D() {
  _facets.clear();
  _edges.clear();
  if (std::ranges::all_of(_points, &VKMMathPoint::IsFinite)) {
    if (const auto corners = vkm::FindInitialTetrahedron(_points)) Builder(*this).Grow(*corners);
  }
  ConvertToDataStructure();
  return !_facets.empty();
}

std::array<EdgeKey, 3> VKMCldConvexHull3DOper::MakeFacetEdgeKeys(const TriangleKey& facet) {
  const auto [a, b, c] = facet.Winding();
  return {EdgeKey(a, b), EdgeKey(b, c), EdgeKey(c, a)};
}

void VKMCldConvexHull3DOper::RecordFacetOnEdge(const EdgeKey& edge, int facet) {
  auto& [first, second] = _edges.try_emplace(edge, kNoFacet, kNoFacet).first->second;
  (first == kNoFacet ? first : second) = facet;
}

void VKMCldConvexHull3DOper::ConvertToDataStructure() {
  _facetCount = 0;
  _facetIndices.clear();
  for (auto& [number, facet] : _facets) {
    facet.marker = _facetCount++;
    for (const int index : facet.key.Winding()) _facetIndices.push_back(index);
  }
  _vertices = _facetIndices;
  std::ranges::sort(_vertices);
  _vertices.erase(std::unique(_vertices.begin(), _vertices.end()), _vertices.end());
  _vertexCount = static_cast<int>(_vertices.size());
}
