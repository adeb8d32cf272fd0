#include "VKMCldConvexHull3DOper.h"

#include <algorithm>
#include <numeric>
#include <set>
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
/// Each outer point waits in the conflict list of one facet that it sees. That is enough: the
/// facets that it sees are connected, and a point that is still outside when its facet goes sees
/// one of the facets that replace it (Barber, Dobkin and Huhdanpaa, 1996).
class VKMCldConvexHull3DOper::Builder {
public:
  explicit Builder(VKMCldConvexHull3DOper& hull)
      : _hull(hull), _seenFacet(hull._points.size(), kNoFacet) {}

  void Grow(const std::array<int, 4>& corners) {
    CreateTetrahedron(corners);
    const std::vector<int> order = InsertionOrder(static_cast<int>(_seenFacet.size()), corners);
    FileConflicts(order, 0);
    for (const int point : order) {
      if (_seenFacet[point] != kNoFacet) CreateFacetFromHorizon(point);
    }
  }

private:
  struct Facet {
    std::array<int, 3> winding;
    std::vector<int> conflicts;
  };

  int AddFacet(int a, int b, int c) {
    const int number = static_cast<int>(_facets.size());
    _facets.push_back({{a, b, c}, {}});
    _hull._facets.emplace_hint(_hull._facets.end(), number, FacetVisible{TriangleKey(a, b, c)});
    return number;
  }

  void CreateTetrahedron(const std::array<int, 4>& corners) {
    const auto [a, b, c, d] = corners;
    AddFacet(a, c, b);
    AddFacet(b, c, d);
    AddFacet(a, d, c);
    AddFacet(a, b, d);
    _hull._edges.insert({{EdgeKey(a, b), {0, 3}},
                         {EdgeKey(a, c), {0, 2}},
                         {EdgeKey(a, d), {2, 3}},
                         {EdgeKey(b, c), {0, 1}},
                         {EdgeKey(b, d), {1, 3}},
                         {EdgeKey(c, d), {1, 2}}});
  }

  bool IsVisible(int point, int facet) const {
    const auto& points = _hull._points;
    const auto [a, b, c] = _facets[facet].winding;
    return vkm::Orientation(points[a], points[b], points[c], points[point]) > 0;
  }

  /// Files each point under the first facet, from `firstFacet` on, that it sees.
  void FileConflicts(std::span<const int> points, int firstFacet) {
    for (const int point : points) {
      _seenFacet[point] = kNoFacet;
      for (int facet = firstFacet; facet < std::ssize(_facets); ++facet) {
        if (!IsVisible(point, facet)) continue;
        _seenFacet[point] = facet;
        _facets[facet].conflicts.push_back(point);
        break;
      }
    }
  }

  /// The facets that a point sees, and the edges round them, directed as in those facets.
  struct View {
    std::set<int> facets;
    std::set<EdgeKey> horizon;
  };

  View ViewFrom(int point) const {
    View view{{_seenFacet[point]}, {}};
    for (std::vector<int> open{_seenFacet[point]}; !open.empty();) {
      const int facet = open.back();
      open.pop_back();
      for (const EdgeKey& edge : MakeFacetEdgeKeys(_hull._facets.at(facet).key)) {
        const auto [first, second] = _hull._edges.GetEdgeFacets(edge);
        const int beyond = first == facet ? second : first;
        if (view.facets.contains(beyond)) continue;
        if (IsVisible(point, beyond)) {
          view.facets.insert(beyond);
          open.push_back(beyond);
        } else {
          view.horizon.insert(edge);
        }
      }
    }
    return view;
  }

  void RemoveFacet(int facet) {
    for (const EdgeKey& edge : MakeFacetEdgeKeys(_hull._facets.at(facet).key)) {
      const auto record = _hull._edges.find(edge);
      auto& [first, second] = record->second;
      (first == facet ? first : second) = kNoFacet;
      if (first == kNoFacet && second == kNoFacet) _hull._edges.erase(record);
    }
    _hull._facets.erase(facet);
  }

  void CreateFacetFromHorizon(int point) {
    const View view = ViewFrom(point);
    for (const int facet : view.facets) RemoveFacet(facet);

    const int firstNewFacet = static_cast<int>(_facets.size());
    for (const EdgeKey& edge : view.horizon) {
      const int facet = AddFacet(edge.From(), edge.To(), point);
      _hull.RecordFacetOnEdge(EdgeKey(edge.To(), point), facet);
      _hull.RecordFacetOnEdge(EdgeKey(point, edge.From()), facet);
      _hull.RecordFacetOnEdge(edge, facet);
    }
    for (const int facet : view.facets) {
      std::vector<int> waiting = std::exchange(_facets[facet].conflicts, {});
      std::erase(waiting, point);
      FileConflicts(waiting, firstNewFacet);
    }
  }

  VKMCldConvexHull3DOper& _hull;
  std::vector<Facet> _facets;   // by number, removed ones included
  std::vector<int> _seenFacet;  // by point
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
