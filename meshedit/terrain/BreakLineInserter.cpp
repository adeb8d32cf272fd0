#include "meshedit/terrain/BreakLineInserter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "VKMCldPolygonServices.h"

namespace vkm {
namespace {

using Projector = VKMCldProjectionOper;

constexpr double kShortestSegment = 0.01;
/// A point this near to a corner or a side, in weights, takes it instead of making a sliver.
constexpr double kSnapWeight = 0.001;
constexpr double kOnPlane = 1e-8;
constexpr double kNoAdvance = 1e-10;
constexpr double kSameSheet = 0.001;
/// A projection along the view longer than this many times the nearest one, plus `kSameSheet`, is
/// on another sheet: on a plane, twice the distance is a view leaning 60 degrees from the normal.
constexpr double kOtherSheetRatio = 2;
/// A triangle whose height over its longest side is below this share of that side is flat within
/// rounding.
constexpr double kFlatShare = 1e-8;

// A small mesh records only so many vertices in a run.
constexpr int kSmallMeshPoints = 4000;
constexpr std::size_t kSmallMeshRecords = 4500;

TriangleCorners With(TriangleCorners corners, int from, int to) {
  std::ranges::replace(corners, from, to);
  return corners;
}

bool Has(const TriangleCorners& corners, int vertex) {
  return std::ranges::find(corners, vertex) != corners.end();
}

/// The vertices round `centre` in order, closed by repeating the first. On a border the list starts
/// with `centre` itself.
std::vector<int> StarPolygon(const VKMCldPolygon& mesh, int centre) {
  const std::vector<int> around = mesh.GetTrianglesAround(centre);
  if (around.empty()) return {};
  const auto beyond = [&](int triangle, int entered) {
    for (const int corner : mesh.GetCorners(triangle)) {
      if (corner != centre && corner != entered) return corner;
    }
    return entered;
  };

  int triangle = around.front();
  std::vector<int> polygon{beyond(triangle, centre)};
  for (auto t = around.begin(); t != around.end() && polygon.front() != centre; ++t) {
    for (const int corner : mesh.GetCorners(*t)) {
      if (corner == centre || mesh.GetNeighbourAcross(*t, centre, corner) != 0) continue;
      triangle = *t;
      polygon = {centre, corner};
      break;
    }
  }
  for (std::size_t passed = 0; passed < around.size() && triangle != 0; ++passed) {
    polygon.push_back(beyond(triangle, polygon.back()));
    triangle = mesh.GetNeighbourAcross(triangle, centre, polygon.back());
  }
  if (polygon.back() != polygon.front()) polygon.push_back(polygon.front());
  return polygon;
}

/// The cross product in stored order, whose sign holds while the triangle keeps its facing, or zero
/// for a triangle that is flat within rounding, measured by its own size: far from the origin the
/// sign of such a triangle is noise, so it has no facing to keep or to lose.
VKMMathVector Facing(const VKMCldPolygon& mesh, int triangle) {
  const auto [a, b, c] = mesh.GetCornerPoints(triangle);
  const double longest =
      std::max({a.SquareDistanceTo(b), b.SquareDistanceTo(c), c.SquareDistanceTo(a)});
  const VKMMathVector cross = TriangleCross(a, b, c);
  // |cross| is the longest side times the height over it.
  return cross.Norm() > kFlatShare * longest ? cross : VKMMathVector();
}

/// Whether a triangle faces against `before`, its facing before the moves.
bool IsTurned(const VKMCldPolygon& mesh, int triangle, const VKMMathVector& before) {
  return Dot(Facing(mesh, triangle), before) < 0;
}

}  // namespace

std::optional<int> BreakLineInserter::Hit::NearVertex() const {
  for (int k = 0; k < 3; ++k) {
    const bool othersVanish =
        weights[(k + 1) % 3] < kSnapWeight && weights[(k + 2) % 3] < kSnapWeight;
    if (weights[k] > 1 - kSnapWeight || othersVanish) return corners[k];
  }
  return std::nullopt;
}

std::optional<MeshEdge> BreakLineInserter::Hit::NearEdge() const {
  for (int k = 2; k >= 0; --k) {
    if (weights[k] < kSnapWeight) return MeshEdge{corners[(k + 1) % 3], corners[(k + 2) % 3]};
  }
  return std::nullopt;
}

/// Goes from vertex to vertex along one segment, in the plane of the segment and the view.
class BreakLineInserter::Walk {
public:
  Walk(BreakLineInserter& owner, const VKMMathPoint& start, const VKMMathPoint& end,
       const VKMMathVector& view, int startVertex, int endVertex)
      : _owner(owner),
        _mesh(owner._mesh),
        _across(Cross(end - start, view).Normalized()),
        _view(view.Normalized()),
        _point(start),
        _end(end),
        _vertex(startVertex),
        _endVertex(endVertex) {}

  /// False only when the record is full.
  bool Run() {
    std::unordered_set<int> visited;
    for (long stepsLeft = 2L * _mesh.GetTriangleCount(); stepsLeft > 0; --stepsLeft) {
      const bool hasArrived =
          _vertex == _endVertex || !_mesh.GetTrianglesOfEdge(_vertex, _endVertex).empty();
      if (hasArrived || !(Remaining() > 0) || !visited.insert(_vertex).second) break;
      const std::optional<int> next = NextVertex();
      // Standing on a vertex again would move it off the place where it was recorded.
      if (!next || visited.contains(*next)) break;
      const double share = Advance(_mesh.GetPointAt(*next)) / Remaining();
      _vertex = *next;
      // A vertex level with the present point or behind it, or level with the end or beyond it,
      // would share a target with the present vertex or the end vertex, and two vertices at one
      // place leave triangles without area: it stays where the walk made it, on the mesh, and the
      // chain goes on from it. A step however short ahead is taken: over cells as small as the
      // resolution every step is that short.
      if (share > 0 && share < 1) {
        _point = Lerp(_point, _end, share);
        if (!_owner.Record(_vertex, _point)) return false;
      }
      if (_hasFlipped) break;
    }
    return true;
  }

private:
  struct Crossing {
    MeshEdge edge;
    VKMMathPoint point;
    double share;  // along the edge
  };

  /// The walk goes as seen along the view: a line that runs above the mesh is still followed where
  /// it lies over it.
  VKMMathVector Seen(const VKMMathVector& vector) const {
    return vector - Dot(vector, _view) * _view;
  }
  /// Both are scaled by the length that remains.
  double Advance(const VKMMathPoint& to) const {
    return Dot(Seen(to - _point), Seen(_end - _point));
  }
  double Remaining() const { return Seen(_end - _point).SquareNorm(); }

  /// None when the segment is done, or when the walk is stuck.
  std::optional<int> NextVertex() {
    const std::vector<int> star = StarPolygon(_mesh, _vertex);
    std::vector<MeshEdge> sides;
    for (std::size_t i = 1; i < star.size(); ++i) sides.push_back({star[i - 1], star[i]});

    for (const MeshEdge& side : sides) {
      const auto crossing = Intersect(side);
      if (!crossing || Advance(crossing->point) <= 0 || !IsVisible(crossing->point)) continue;
      const int snapped = crossing->share < kSnapWeight       ? side[0]
                          : crossing->share > 1 - kSnapWeight ? side[1]
                                                              : 0;
      if (snapped == 0 && FlipTowardsEnd(side)) return std::nullopt;
      const int next = snapped != 0 ? snapped : _owner.SplitEdge(side, crossing->point);
      const double advance = Advance(_mesh.GetPointAt(next));
      if (next != _vertex && std::abs(advance) >= kNoAdvance && advance <= Remaining()) return next;
    }

    _hasFlipped = std::ranges::any_of(sides, [&](auto& side) { return FlipTowardsEnd(side); });
    if (const auto next = AlongBorder(star)) return next;
    return std::exchange(_hasRelaxed, true) ? std::nullopt : AtNearestCrossing(sides);
  }

  std::optional<Crossing> Intersect(const MeshEdge& edge) const {
    const VKMMathPoint a = _mesh.GetPointAt(edge[0]);
    const VKMMathPoint b = _mesh.GetPointAt(edge[1]);
    const double height = Dot(_point - a, _across);
    const double share = std::abs(height) <= kOnPlane ? 0 : height / Dot(b - a, _across);
    if (std::abs(share) < kOnPlane) return Crossing{edge, a, 0};
    if (std::abs(1 - share) < kOnPlane) return Crossing{edge, b, 1};
    if (!(share > 0 && share < 1)) return std::nullopt;
    return Crossing{edge, Lerp(a, b, share), share};
  }

  /// Whether no other sheet of the mesh lies between a crossing and the segment.
  bool IsVisible(const VKMMathPoint& crossing) const {
    const double advance = Advance(crossing);
    if (advance <= kNoAdvance || advance >= Remaining()) return true;
    const VKMMathPoint foot = Lerp(_point, _end, advance / Remaining());
    const auto seen = _owner.Project(foot, foot - crossing);
    if (!seen) return true;
    const VKMMathVector offset = seen->point - crossing;
    return std::abs(offset[offset.DominantAxis()]) <= kSameSheet;
  }

  /// Flips an edge that alone lies between the present vertex and the last.
  bool FlipTowardsEnd(const MeshEdge& edge) const {
    const std::vector<int> pair = _mesh.GetTrianglesOfEdge(edge[0], edge[1]);
    if (pair.size() != 2) return false;
    const TriangleCorners first = _mesh.GetCorners(pair[0]);
    const TriangleCorners second = _mesh.GetCorners(pair[1]);
    const bool separates = Has(first, _vertex) ? Has(second, _endVertex)
                                               : Has(first, _endVertex) && Has(second, _vertex);
    if (separates) _owner.FlipEdge(edge);
    return separates;
  }

  std::optional<int> AlongBorder(const std::vector<int>& star) const {
    if (star.size() < 4 || star.front() != _vertex) return std::nullopt;
    for (const int neighbour : {star[1], star.end()[-2]}) {
      const double advance = Advance(_mesh.GetPointAt(neighbour));
      if (advance >= 0 && advance <= Remaining()) return neighbour;
    }
    return std::nullopt;
  }

  /// The last resort, which takes a crossing behind the present point too.
  std::optional<int> AtNearestCrossing(const std::vector<MeshEdge>& sides) const {
    std::optional<Crossing> nearest;
    const auto distance = [&](const Crossing& c) { return Seen(c.point - _point).SquareNorm(); };
    for (const MeshEdge& side : sides) {
      const auto crossing = Intersect(side);
      if (crossing && (!nearest || distance(*crossing) < distance(*nearest))) nearest = crossing;
    }
    if (!nearest) return std::nullopt;
    // A split at an end, or of an edge that is gone, would leave slivers or a loose vertex.
    const auto [a, b] = nearest->edge;
    if (nearest->share == 0 || nearest->share == 1) {
      const int end = nearest->share == 0 ? a : b;
      return end == _vertex ? std::nullopt : std::optional(end);
    }
    if (_mesh.GetTrianglesOfEdge(a, b).empty()) return std::nullopt;
    return _owner.SplitEdge(nearest->edge, nearest->point);
  }

  BreakLineInserter& _owner;
  const VKMCldPolygon& _mesh;
  VKMMathVector _across;
  VKMMathVector _view;  // unit
  VKMMathPoint _point;  // on the segment, level with the present vertex
  VKMMathPoint _end;
  int _vertex;
  int _endVertex;
  bool _hasFlipped = false;
  bool _hasRelaxed = false;
};

BreakLineInserter::BreakLineInserter(VKMCldPolygon& mesh, Projector& projector)
    : _mesh(mesh),
      _projector(projector),
      _isRecordBounded(mesh.GetPointCount() < kSmallMeshPoints) {}

bool BreakLineInserter::MakeBreakLine(const VKMMathPoint& start, const VKMMathPoint& end,
                                      const VKMMathVector& view) {
  if (!(end - start).IsFinite()) return false;
  if (start.SquareDistanceTo(end) < Square(kShortestSegment)) return true;
  const std::optional<int> startVertex = _current != 0 ? _current : PlaceEnd(start, view);
  const std::optional<int> endVertex = startVertex ? PlaceEnd(end, view) : std::nullopt;
  if (!endVertex) return false;
  _current = *endVertex;
  return Walk(*this, start, end, view, *startVertex, *endVertex).Run();
}

void BreakLineInserter::Finish() {
  // A vertex recorded twice goes to its last target.
  std::unordered_map<int, VKMMathPoint> targets;
  std::vector<int> moving;
  for (const auto& [vertex, target] : _record) {
    if (targets.insert_or_assign(vertex, target).second) moving.push_back(vertex);
  }
  std::unordered_map<int, VKMMathPoint> made;
  std::map<int, VKMMathVector> facing;  // of every triangle that a move may turn, by number
  for (const int vertex : moving) {
    made.emplace(vertex, _mesh.GetPointAt(vertex));
    for (const int triangle : _mesh.GetTrianglesAround(vertex)) {
      facing.emplace(triangle, Facing(_mesh, triangle));
    }
  }
  for (const int vertex : moving) _mesh.SetPointAt(vertex, targets.at(vertex));

  // A move that turns a triangle over its neighbours, as seen along that triangle's normal before
  // the moves, is not made: its vertices stay where the insertion made them. Putting one back may
  // turn another triangle round it, so the check goes on round every vertex put back.
  std::set<int> toCheck;
  for (const auto& entry : facing) toCheck.insert(entry.first);
  std::set<int> flipped;
  const auto putBack = [&](const std::set<int>& vertices) {
    for (const int vertex : vertices) {
      _mesh.SetPointAt(vertex, made.at(vertex));
      for (const int triangle : _mesh.GetTrianglesAround(vertex)) toCheck.insert(triangle);
    }
  };
  while (!toCheck.empty()) {
    std::set<int> turned;
    for (const int triangle : toCheck) {
      const auto before = facing.find(triangle);
      if (before == facing.end() || !IsTurned(_mesh, triangle, before->second)) continue;
      for (const int corner : _mesh.GetCorners(triangle)) {
        if (targets.erase(corner) > 0) turned.insert(corner);
      }
    }
    toCheck.clear();
    putBack(turned);
    if (!toCheck.empty()) continue;

    // Three corners moved onto one segment leave a triangle without area. Flipping its longest
    // side joins the middle corner to the triangle beyond, which it then splits in its own plane;
    // where there is no such triangle, the corners go back.
    std::vector<int> flat;
    for (const auto& [triangle, before] : facing) {
      if (!before.IsZero() && Facing(_mesh, triangle).IsZero()) flat.push_back(triangle);
    }
    std::set<int> collapsed;
    for (const int triangle : flat) {
      if (!Facing(_mesh, triangle).IsZero()) continue;
      const TriangleCorners corners = _mesh.GetCorners(triangle);
      const auto length = [&](int k) {
        return _mesh.GetPointAt(corners[k])
            .SquareDistanceTo(_mesh.GetPointAt(corners[(k + 1) % 3]));
      };
      const int k = static_cast<int>(std::ranges::max({0, 1, 2}, {}, length));
      const MeshEdge longest{corners[k], corners[(k + 1) % 3]};
      const std::vector<int> pair = _mesh.GetTrianglesOfEdge(longest[0], longest[1]);
      const int beyond = pair.size() == 2 ? pair[pair[0] == triangle ? 1 : 0] : 0;
      // Both halves lie in the plane of the triangle beyond, and face as it did. A triangle is
      // flipped once at most, so this ends.
      if (beyond != 0 && flipped.insert(triangle).second) {
        const auto known = facing.find(beyond);
        const VKMMathVector before = known != facing.end() ? known->second : Facing(_mesh, beyond);
        if (FlipEdge(longest)) {
          facing.insert_or_assign(triangle, before);
          facing.insert_or_assign(beyond, before);
          toCheck.insert({triangle, beyond});
          continue;
        }
      }
      for (const int corner : corners) {
        if (targets.erase(corner) > 0) collapsed.insert(corner);
      }
    }
    putBack(collapsed);
  }

  // The projector holds coordinates of its own. Renewing these costs far less than a new load.
  for (const auto& entry : facing) {
    _projector.RemoveTriangle(&_mesh, entry.first);
    _projector.AddTriangle(&_mesh, entry.first);
  }
}

std::optional<BreakLineInserter::Hit> BreakLineInserter::Project(
    const VKMMathPoint& point, const std::optional<VKMMathVector>& direction) {
  _projector.SetProjectionMode(direction ? Projector::kAlongLine : Projector::kNearest);
  if (direction) _projector.SetProjectionDirection(*direction);
  if (!_projector.Run(point)) return std::nullopt;

  Hit hit{};
  _projector.GetResult(hit.point, Projector::kOnMesh);
  _projector.GetInfos(&hit.index, &hit.triangle, nullptr, &hit.kind);
  hit.corners = _mesh.GetCorners(hit.triangle);
  const auto [a, b, c] = _mesh.GetCornerPoints(hit.triangle);
  VKMCldPolygonServices::GetBarycentricCoordinates(hit.point.ToArray().data(), a.ToArray().data(),
                                                   b.ToArray().data(), c.ToArray().data(),
                                                   hit.weights.data());
  return hit;
}

/// Gives an end of a segment a vertex, which is to move onto that end.
std::optional<int> BreakLineInserter::PlaceEnd(const VKMMathPoint& point,
                                               const VKMMathVector& view) {
  const std::optional<Hit> along = Project(point, view);
  const std::optional<Hit> nearest = Project(point, std::nullopt);
  const auto distance = [&](const std::optional<Hit>& hit) {
    return hit ? hit->point.DistanceTo(point) : VKMdoubleMax;
  };
  // A point that lies on the mesh is placed where it lies: on a border, or where the view grazes
  // the mesh, the line through it may pass just beside its own sheet, as rounding has it.
  const bool isOnMesh = distance(nearest) <= kSameSheet;
  const std::optional<Hit> hit = isOnMesh && distance(along) > kSameSheet ? nearest : along;
  if (!hit) return std::nullopt;
  // Seen along a view that grazes the mesh, a point off it may be over another sheet only, far
  // away: that is no place for it, and the segment is left to be tried along a view of its own.
  if (distance(hit) > kOtherSheetRatio * distance(nearest) + kSameSheet) return std::nullopt;
  std::optional<int> vertex =
      hit->kind == Projector::kVertex ? hit->corners[hit->index] : hit->NearVertex();
  if (!vertex) {
    if (const auto edge = hit->NearEdge()) {
      vertex = SplitEdge(*edge, hit->point);
    } else {
      const auto [a, b, c] = hit->corners;
      vertex = _mesh.AddPoint(hit->point);
      Replace(hit->triangle, {{*vertex, a, b}, {*vertex, b, c}, {*vertex, c, a}});
    }
  }
  if (_mesh.GetPointAt(*vertex) != point && !Record(*vertex, point)) return std::nullopt;
  return vertex;
}

bool BreakLineInserter::Record(int vertex, const VKMMathPoint& target) {
  if (_isRecordBounded && _record.size() >= kSmallMeshRecords) return false;
  _record.push_back({vertex, target});
  return true;
}

void BreakLineInserter::Replace(int triangle, std::initializer_list<TriangleCorners> parts) {
  _mesh.RemoveTriangle(triangle);
  _projector.RemoveTriangle(&_mesh, triangle);
  for (const TriangleCorners& part : parts) _projector.AddTriangle(&_mesh, _mesh.AddTriangle(part));
}

int BreakLineInserter::SplitEdge(const MeshEdge& edge, const VKMMathPoint& point) {
  const int vertex = _mesh.AddPoint(point);
  for (const int triangle : _mesh.GetTrianglesOfEdge(edge[0], edge[1])) {
    const TriangleCorners corners = _mesh.GetCorners(triangle);
    Replace(triangle, {With(corners, edge[1], vertex), With(corners, edge[0], vertex)});
  }
  return vertex;
}

bool BreakLineInserter::FlipEdge(const MeshEdge& edge) {
  const std::vector<int> pair = _mesh.GetTrianglesOfEdge(edge[0], edge[1]);
  for (const int triangle : pair) _projector.RemoveTriangle(&_mesh, triangle);
  const bool isFlipped = _mesh.FlipEdge(edge[0], edge[1]);
  for (const int triangle : pair) _projector.AddTriangle(&_mesh, triangle);
  return isFlipped;
}

VKMMathVector TriangleNormal(const VKMCldPolygon& mesh, int a, int b, int c) {
  const auto holds = [&](int position) {
    return position >= 1 && position <= mesh.GetPointCount() && mesh.IsValidAt(position);
  };
  if (!holds(a) || !holds(b) || !holds(c)) return {};
  const VKMMathPoint corner = mesh.GetPointAt(a);
  const VKMMathVector product = Cross(mesh.GetPointAt(b) - corner, mesh.GetPointAt(c) - corner);
  return product.SquareNorm() > 0 ? product : VKMMathVector();
}

}  // namespace vkm
