#include "VKMCldZPMOper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <unordered_map>
#include <vector>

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

/// A grid of cells over the cube about the Gauss sphere, in which each arc is entered wherever it
/// passes, so that an arc is tested only against those that share a cell with it. Points sampled
/// along an arc half a cell apart leave none of it farther than a quarter cell from a sample, so an
/// arc is entered in every cell that comes within a quarter cell of a sample: two arcs that meet
/// then share the cell of the point where they meet, and no pair is missed.
class ArcGrid {
public:
  explicit ArcGrid(std::size_t arcCount)
      : _cell(std::clamp(
            2 * std::sqrt(4 * VKMPI / static_cast<double>(std::max<std::size_t>(arcCount, 1))),
            1e-4, 0.5)) {}

  void Add(const VKMMathVector& from, const VKMMathVector& to, int arc) {
    ForCells(from, to, [&](std::uint64_t key) {
      std::vector<int>& entries = _cells[key];
      if (entries.empty() || entries.back() != arc) entries.push_back(arc);
    });
  }

  /// Calls `visit` for each arc entered in a cell that the arc from `from` to `to` passes, perhaps
  /// more than once.
  template <class Visit>
  void ForNear(const VKMMathVector& from, const VKMMathVector& to, Visit visit) const {
    ForCells(from, to, [&](std::uint64_t key) {
      if (const auto found = _cells.find(key); found != _cells.end()) {
        for (const int arc : found->second) visit(arc);
      }
    });
  }

private:
  template <class Visit>
  void ForCells(const VKMMathVector& from, const VKMMathVector& to, Visit visit) const {
    const VKMMathVector start = from.Normalized(), end = to.Normalized();
    const double angle = std::atan2(Cross(start, end).Norm(), Dot(start, end));
    const int pieces = std::max(1, static_cast<int>(std::ceil(angle / (_cell / 2))));
    const double reach = _cell / 4 * 1.01 + 1e-12;
    std::uint64_t last = ~std::uint64_t{0};
    for (int i = 0; i <= pieces; ++i) {
      // Even steps of angle along the great circle; a tiny arc is its chord.
      const double t = static_cast<double>(i) / pieces;
      const VKMMathVector sample =
          angle > 1e-6
              ? (std::sin((1 - t) * angle) * start + std::sin(t * angle) * end) / std::sin(angle)
              : ((1 - t) * start + t * end).Normalized();
      int low[3], high[3];
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = Index(sample[axis] - reach);
        high[axis] = Index(sample[axis] + reach);
      }
      for (int x = low[0]; x <= high[0]; ++x) {
        for (int y = low[1]; y <= high[1]; ++y) {
          for (int z = low[2]; z <= high[2]; ++z) {
            const std::uint64_t key = (std::uint64_t(x) << 42) | (std::uint64_t(y) << 21) | z;
            if (key != last) visit(key);
            last = key;
          }
        }
      }
    }
  }

  int Index(double coordinate) const {
    return static_cast<int>(std::floor((std::clamp(coordinate, -2.0, 2.0) + 2) / _cell));
  }

  double _cell;
  std::unordered_map<std::uint64_t, std::vector<int>> _cells;
};

/// A pair that may carry the thinnest slab, by the width that the pair itself gives.
struct Candidate {
  double width;
  VKMMathVector normal;
  int first;
  int second;
};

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
    VKMHWBOutput::GetOut() << "Pas de minimum slab" << std::endl;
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

  ArcGrid grid(ridges.size());
  for (std::size_t i = 0; i < ridges.size(); ++i) {
    grid.Add(ridges[i].arc.start, ridges[i].arc.end, static_cast<int>(i));
  }
  std::vector<Candidate> candidates;
  std::vector<int> lastSeen(ridges.size(), -1);
  for (std::size_t i = 0; i < ridges.size(); ++i) {
    const Ridge& a = ridges[i];
    const VKMMathPoint& onA = _points[a.key.first];
    const VKMMathVector alongA = _points[a.key.second] - onA;
    grid.ForNear(a.mirrored.start, a.mirrored.end, [&](int other) {
      if (lastSeen[other] == static_cast<int>(i)) return;
      lastSeen[other] = static_cast<int>(i);
      const Ridge& b = ridges[other];
      if (!IntersectionBetweenTwoDualEdges(a.arc, b.mirrored) || ShareAPoint(a.key, b.key)) return;
      const VKMMathPoint& onB = _points[b.key.first];
      const VKMMathVector normal = Cross(alongA, _points[b.key.second] - onB).Normalized();
      candidates.push_back({std::abs(Dot(normal, onB - onA)), normal, static_cast<int>(i), other});
    });
  }
  // The thinnest candidate first: measuring one on the whole hull costs its size, and once one is
  // measured every wider one is passed over at once.
  std::ranges::sort(candidates, {}, &Candidate::width);
  for (const Candidate& candidate : candidates) {
    if (!(candidate.width < _edgeEdge.width)) break;
    if (Narrow(_edgeEdge, candidate.width, candidate.normal)) {
      _firstEdge = ridges[candidate.first].key;
      _secondEdge = ridges[candidate.second].key;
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

  // The vertex antipodal to a face is the hull's farthest one against the face's normal, which a
  // climb along the hull's edges finds; the faces are taken in the hull's order, so that each climb
  // starts near the end of the last.
  std::vector<std::vector<int>> neighbours(_points.size());
  for (const auto& [edge, facets] : _edges) {
    neighbours[edge.first].push_back(edge.second);
    neighbours[edge.second].push_back(edge.first);
  }
  const auto farthestAlong = [&](const VKMMathVector& direction, int start) {
    int vertex = start;
    for (std::size_t climbs = 0; climbs < _hullVertices.size(); ++climbs) {
      const auto higher = std::ranges::find_if(neighbours[vertex], [&](int other) {
        return Dot(direction, _points[other] - _points[vertex]) > 0;
      });
      if (higher == neighbours[vertex].end()) break;
      vertex = *higher;
    }
    return vertex;
  };

  std::vector<Candidate> candidates;
  int vertex = firstEdges.empty() ? -1 : firstEdges.begin()->first;
  for (std::size_t i = 0; i < faces.size() && vertex >= 0; ++i) {
    const auto& [key, normal] = faces[i];
    vertex = farthestAlong(-normal, vertex);
    if (HasVertex(key, vertex)) continue;
    const double width = std::abs(Dot(normal, _points[vertex] - _points[key.Winding()[0]]));
    candidates.push_back({width, normal, static_cast<int>(i), vertex});
  }
  std::ranges::sort(candidates, {}, &Candidate::width);
  for (const Candidate& candidate : candidates) {
    if (!(candidate.width < _faceVertex.width)) break;
    const int antipode = candidate.second;
    if (!firstEdges.contains(antipode)) continue;
    // A face whose normal meets a corner of the vertex's loop has a parallel face, whose slab is
    // one of two edges.
    const std::vector<VKMMathVector> loop =
        DistinctNormals(CreateLoop(antipode, firstEdges[antipode]));
    if (loop.size() < 3 || !PointInsideALoop(loop, -candidate.normal)) continue;
    if (Narrow(_faceVertex, candidate.width, candidate.normal)) {
      const TriangleKey& key = faces[candidate.first].key;
      _vertex = antipode;
      _face = {key.first, key.second, key.third};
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
