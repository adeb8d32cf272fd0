#include "VKMCldZPMOper.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/base/VKMHWBOutput.h"
#include "platform/math/Predicates.h"
#include "platform/math/PrincipalAxes.h"

// Both searches work on the Gauss sphere of the hull, where a facet is its outward normal, an edge
// the arc between the normals of its two facets, and a vertex the loop of its facets' normals. Two
// elements are antipodal when one meets the mirror image of the other through the centre.

namespace {

/// The rounding of products of unit normals. A side test within it counts as touching: every pair
/// that it lets through is measured on the hull itself, so letting one through too many costs time
/// and never width, while one missed can cost the thinnest slab.
constexpr double kRounding = 1e-14;

/// An arc of the unit sphere, shorter than half a turn. The pole keeps the length of the cross
/// product, whose rounding is absolute, so that short arcs between nearly parallel facets keep
/// their side tests as sharp as long ones.
struct Arc {
  Arc(const VKMMathVector& from, const VKMMathVector& to)
      : start(from), end(to), pole(Cross(from, to)) {}

  /// The height of a point over the arc's great circle, zero within rounding.
  double Height(const VKMMathVector& point) const {
    const double height = Dot(pole, point);
    return std::abs(height) <= kRounding ? 0 : height;
  }

  VKMMathVector start;
  VKMMathVector end;
  VKMMathVector pole;
};

bool IntersectionBetweenTwoDualEdges(const Arc& a, const Arc& b) {
  const double startOfB = a.Height(b.start);
  const double endOfB = a.Height(b.end);
  if (startOfB * endOfB > 0) return false;
  const double startOfA = b.Height(a.start);
  const double endOfA = b.Height(a.end);
  if (startOfA * endOfA > 0) return false;

  // Each arc crosses the other's great circle: at the same point, or at opposite ones.
  const VKMMathVector onA = (endOfA * a.start - startOfA * a.end) * (endOfA - startOfA);
  const VKMMathVector onB = (endOfB * b.start - startOfB * b.end) * (endOfB - startOfB);
  return Dot(onA, onB) >= 0;
}

/// A direction on a side of the loop is inside; one on a corner is not.
bool PointInsideALoop(const std::vector<VKMMathVector>& loop, const VKMMathVector& direction) {
  const VKMMathVector* previous = &loop.back();
  for (const VKMMathVector& corner : loop) {
    if (Dot(Cross(direction, *previous), corner) < -kRounding ||
        (direction - corner).SquareNorm() <= vkm::Square(kRounding)) {
      return false;
    }
    previous = &corner;
  }
  return true;
}

bool ShareAPoint(const EdgeKey& a, const EdgeKey& b) {
  return a.first == b.first || a.first == b.second || a.second == b.first || a.second == b.second;
}

bool HasVertex(const TriangleKey& facet, int vertex) {
  return facet.first == vertex || facet.second == vertex || facet.third == vertex;
}

/// The edge of the facet that ends at `vertex`, or an invalid key.
EdgeKey EdgeInto(const TriangleKey& facet, int vertex) {
  for (const EdgeKey& edge : VKMCldConvexHull3DOper::MakeFacetEdgeKeys(facet)) {
    if (edge.To() == vertex) return edge;
  }
  return {};
}

}  // namespace

VKMCldZPMOper::VKMCldZPMOper(const std::vector<VKMMathPoint>* points, int count,
                             const std::vector<int>* hullVertices,
                             const std::map<int, FacetVisible>* facets,
                             const FacetGestion* facetGestion) {
  if (!points || !hullVertices || !facets || !facetGestion) return;
  _points = *points;
  _hullVertices = *hullVertices;
  _hullVertices.resize(std::clamp<std::ptrdiff_t>(count, 0, std::ssize(_hullVertices)));
  _facets = *facets;
  _edges = *facetGestion;

  std::erase_if(_hullVertices, [&](int vertex) { return !IsPoint(vertex); });
  std::erase_if(_facets, [&](const auto& entry) {
    return !std::ranges::all_of(entry.second.key.Winding(), [&](int i) { return IsPoint(i); });
  });
  std::erase_if(_edges, [&](const auto& entry) {
    const auto& [edge, sides] = entry;
    return !IsPoint(edge.first) || !IsPoint(edge.second) || !_facets.contains(sides.first) ||
           !_facets.contains(sides.second);
  });
}

void VKMCldZPMOper::SetPlanarTolZone(const VKMCldPlanarTolZone* zone) {
  if (zone) _zone = *zone;
}

void VKMCldZPMOper::SetTopPlane(const VKMMathPlane* plane) {
  if (plane) _topPlane = *plane;
}

void VKMCldZPMOper::SetBelowPlane(const VKMMathPlane* plane) {
  if (plane) _belowPlane = *plane;
}

bool VKMCldZPMOper::Run() {
  MinimumWidthAntipodalPairEE();
  MinimumWidthAntipodalPairFV();
  if (IsPoint(_vertex) && _faceVertex.width <= _edgeEdge.width) {
    ParallelPlaneIncludingPoints(_points[_vertex], _faceVertex.normal);
  } else if (IsPoint(_firstEdge.first)) {
    ParallelPlaneIncludingPoints(_points[_firstEdge.first], _edgeEdge.normal);
  } else {
    VKMHWBOutput::GetOut() << "VKMCldZPMOper: no slab holds the points" << std::endl;
    return false;
  }
  return true;
}

bool VKMCldZPMOper::IsPoint(int index) const {
  return index >= 0 && index < std::ssize(_points) && _points[index].IsFinite();
}

/// Zero for a facet without area.
VKMMathVector VKMCldZPMOper::FacetNormal(int facet) const {
  const auto [a, b, c] = _facets.at(facet).key.Winding();
  return TriangleNormal(_points[a], _points[b], _points[c]);
}

/// Replaces `slab` by the one along `normal` if that is thinner. The pair's own width only screens:
/// it is too small for a pair that rounding made antipodal, so the hull's true extent decides.
bool VKMCldZPMOper::Narrow(Slab& slab, double pairWidth, const VKMMathVector& normal) const {
  if (!(pairWidth < slab.width) || normal.IsZero() || _hullVertices.empty()) return false;
  double low = 0;
  double high = 0;
  for (const int vertex : _hullVertices) {
    const double height = Dot(normal, _points[vertex] - _points[_hullVertices.front()]);
    low = std::min(low, height);
    high = std::max(high, height);
    if (high - low >= slab.width) return false;
  }
  slab = {high - low, normal};
  return true;
}

void VKMCldZPMOper::MinimumWidthAntipodalPairEE() {
  struct Ridge {
    EdgeKey key;
    Arc arc;
    Arc mirrored;
  };
  std::vector<Ridge> ridges;
  for (const auto& [edge, facets] : _edges) {
    const VKMMathVector first = FacetNormal(facets.first);
    const VKMMathVector second = FacetNormal(facets.second);
    if (first.IsZero() || second.IsZero() || AreCoplanar(facets.first, facets.second)) continue;
    ridges.push_back({edge, {first, second}, {-first, -second}});
  }

  for (const Ridge& a : ridges) {
    const VKMMathPoint& onA = _points[a.key.first];
    const VKMMathVector alongA = _points[a.key.second] - onA;
    for (const Ridge& b : ridges) {
      if (!IntersectionBetweenTwoDualEdges(a.arc, b.mirrored) || ShareAPoint(a.key, b.key))
        continue;
      const VKMMathPoint& onB = _points[b.key.first];
      const VKMMathVector normal = Cross(alongA, _points[b.key.second] - onB).Normalized();
      if (Narrow(_edgeEdge, std::abs(Dot(normal, onB - onA)), normal)) {
        _firstEdge = a.key;
        _secondEdge = b.key;
      }
    }
  }
}

void VKMCldZPMOper::MinimumWidthAntipodalPairFV() {
  struct Face {
    TriangleKey key;
    VKMMathVector normal;
  };
  std::vector<Face> faces;
  for (const auto& [number, facet] : _facets) {
    const VKMMathVector normal = FacetNormal(number);
    if (!normal.IsZero()) faces.push_back({facet.key, normal});
  }
  std::map<int, EdgeKey> firstEdges;
  for (const auto& [edge, facets] : _edges) {
    firstEdges.try_emplace(edge.first, edge);
    firstEdges.try_emplace(edge.second, edge);
  }

  for (const int vertex : _hullVertices) {
    if (!firstEdges.contains(vertex)) continue;
    const std::vector<VKMMathVector> loop = DistinctNormals(CreateLoop(vertex, firstEdges[vertex]));
    if (loop.size() < 3) continue;
    for (const auto& [key, normal] : faces) {
      if (!PointInsideALoop(loop, -normal) || HasVertex(key, vertex)) continue;
      const double width = std::abs(Dot(normal, _points[vertex] - _points[key.Winding()[0]]));
      if (Narrow(_faceVertex, width, normal)) {
        _vertex = vertex;
        _face = {key.first, key.second, key.third};
      }
    }
  }
}

/// The facets round a vertex, counter-clockwise seen from outside, from the one in which
/// `firstEdge` leaves the vertex. On a hull that is not closed the walk ends where it is cut.
std::vector<int> VKMCldZPMOper::CreateLoop(int vertex, const EdgeKey& firstEdge) const {
  auto [start, stop] = _edges.GetEdgeFacets(firstEdge);
  const EdgeKey arriving = EdgeInto(_facets.at(start).key, vertex);
  if (arriving.first == firstEdge.first && arriving.second == firstEdge.second) {
    std::swap(start, stop);
  }

  std::vector<int> loop{start};
  while (loop.back() != stop && loop.size() < _facets.size()) {
    const auto [first, second] =
        _edges.GetEdgeFacets(EdgeInto(_facets.at(loop.back()).key, vertex));
    if (first == FacetGestion::kNoFacet) break;
    loop.push_back(first == loop.back() ? second : first);
  }
  return loop;
}

/// The normals of the facets round a vertex, one for each plane that they span.
std::vector<VKMMathVector> VKMCldZPMOper::DistinctNormals(const std::vector<int>& facets) const {
  std::vector<VKMMathVector> normals;
  std::vector<int> planes;
  for (const int facet : facets) {
    const VKMMathVector normal = FacetNormal(facet);
    const auto isSame = [&](int other) { return AreCoplanar(facet, other); };
    if (normal.IsZero() || std::ranges::any_of(planes, isSame)) continue;
    normals.push_back(normal);
    planes.push_back(facet);
  }
  return normals;
}

/// Whether two facets lie in one plane, decided exactly: on a convex hull they then face the same
/// way, and no threshold on their normals can tell a flat face from one that is merely very flat.
bool VKMCldZPMOper::AreCoplanar(int facet, int other) const {
  const auto [a, b, c] = _facets.at(facet).key.Winding();
  return std::ranges::all_of(_facets.at(other).key.Winding(), [&](int corner) {
    return vkm::Orientation(_points[a], _points[b], _points[c], _points[corner]) == 0;
  });
}

/// Builds the zone on the box of the hull in the principal frame of its shadow along `normal`.
void VKMCldZPMOper::ParallelPlaneIncludingPoints(const VKMMathPoint& anchor,
                                                 const VKMMathVector& normal) {
  const VKMMathPlane plane(anchor, normal);
  std::vector<VKMMathPoint> shadow;
  for (const int vertex : _hullVertices) shadow.push_back(plane.Foot(_points[vertex]));
  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxes(shadow);
  const auto& axes = frame.axes;

  VKMMathPoint low(VKMdoubleMax, VKMdoubleMax, VKMdoubleMax);
  VKMMathPoint high(-low.AsVector());
  for (const int vertex : _hullVertices) {
    const VKMMathVector offset = _points[vertex] - frame.center;
    const VKMMathPoint local(Dot(axes[0], offset), Dot(axes[1], offset), Dot(axes[2], offset));
    low = ComponentMin(low, local);
    high = ComponentMax(high, local);
  }

  const auto corners = [&](double height) {
    const auto at = [&](double u, double v) {
      return frame.center + (u * axes[0] + v * axes[1] + height * axes[2]);
    };
    return std::array{at(low.x, low.y), at(high.x, low.y), at(low.x, high.y)};
  };
  const auto top = corners(low.z);
  const auto below = corners(high.z);
  _zone.SetPlanarTolZone(top[0], top[1], top[2], below[0], below[1], below[2]);
  _topPlane.Set(top[0], top[1], top[2]);
  _belowPlane.Set(below[0], below[1], below[2]);
}
