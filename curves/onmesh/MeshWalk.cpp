#include "curves/onmesh/MeshWalk.h"

#include <algorithm>
#include <array>

#include "platform/cloud/VKMCldPolygon.h"
#include "toolbox/SegmentFoot.h"

namespace vkm::onmesh {
namespace {

constexpr int kMaxCrossings = 1000;
constexpr double kSquareContactDistance = 1e-12;
/// A corner this near to the plane, or a crossing this near in parameter to a corner, is on it.
constexpr double kCornerTolerance = 1e-8;
/// Radians within which a crossing lies on the ray by which the walk came.
constexpr double kSameRayAngle = 1e-2;

std::optional<double> ParameterOnSegment(const VKMMathPoint& start, const VKMMathPoint& end,
                                         const VKMMathPoint& point) {
  if (start == end) return std::nullopt;
  const SegmentFoot foot = FootOnSegment(point, start, end);
  if (foot.IsOutside() || foot.squareDistance > kSquareContactDistance) return std::nullopt;
  return foot.parameter;
}

/// The point of a triangle that is seen in line with `point`.
std::optional<VKMMathPoint> SeenInTriangle(const std::array<VKMMathPoint, 3>& corners,
                                           const VKMMathPoint& point, const VKMMathVector& view) {
  const VKMMathVector first = corners[1] - corners[0];
  const VKMMathVector second = corners[2] - corners[0];
  const VKMMathVector offset = point - corners[0];
  const double area = TripleProduct(view, first, second);
  if (area == 0) return std::nullopt;
  const double alongFirst = TripleProduct(view, offset, second) / area;
  const double alongSecond = TripleProduct(view, first, offset) / area;
  if (!(alongFirst >= 0 && alongSecond >= 0 && alongFirst + alongSecond <= 1)) return std::nullopt;
  return corners[0] + alongFirst * first + alongSecond * second;
}

using Edge = std::array<int, 2>;

bool IsSameEdge(const Edge& a, const Edge& b) { return a == b || a == Edge{b[1], b[0]}; }

Edge SideOf(const TriangleCorners& corners, int side) {
  return {corners[side], corners[(side + 1) % 3]};
}

/// Where the plane meets an edge of a triangle.
struct Crossing {
  VKMMathPoint point;
  int triangle = 0;
  Edge edge{};
  int vertex = 0;  ///< When it falls on an end of the edge.
};

/// A search along the border, which has come to `edge[1]`.
struct BorderCursor {
  Edge edge{};
  bool isStuck = false;
};

/// The walk stands in a triangle, which it entered by an edge, or on a vertex.
class Walker {
public:
  Walker(const VKMCldPolygon& mesh, const Place& start, Place& target, const WalkSettings& settings)
      : _mesh(mesh),
        _start(start),
        _target(target),
        _settings(settings),
        _bound(std::min(mesh.GetValidTriangleCount(), kMaxCrossings)),
        _position(start.point),
        _behind(start.point) {}

  Crossings Run() {
    if (!SetUpPlane() || !(_start.vertex != 0 ? StartOnVertex() : StartInTriangle())) return {};
    while (Step() && Count() < _bound && _idleSteps < _bound) {
    }
    // A walk that ends where it began has gone the long way round.
    if (_start.triangle != 0 && _start.triangle == _target.triangle && Count() > 1) return {};
    return std::move(_found);
  }

private:
  int Count() const { return static_cast<int>(_found.points.size()); }

  bool SetUpPlane() {
    const VKMMathVector chord = _target.point - _start.point;
    if (IsMissing(chord)) return false;
    _view = IsView(_settings.view) ? _settings.view
            : _start.vertex != 0   ? _mesh.GetVertexNormal(_start.vertex)
                                   : _mesh.GetTriangleNormal(_start.triangle);
    _normal = Cross(chord, _view).Normalized();
    _forward = chord.Across(_settings.view).Normalized();
    return !_normal.IsZero() && _normal.IsFinite();
  }

  bool StartOnVertex() {
    _vertex = _start.vertex;
    _fan = _mesh.GetTrianglesAround(_vertex);
    if (_fan.empty() || FanHoldsTarget()) return false;
    _triangle = _fan.front();
    if (_target.IsLocated()) return true;

    const auto seen = SeenInTriangle(_mesh.GetCornerPoints(_triangle), _target.point, _view);
    if (seen) _target.point = *seen;
    return !seen;
  }

  bool StartInTriangle() {
    _triangle = _start.triangle;
    const auto onSide = FindOnSides(_mesh, _triangle, _start.point);
    if (!onSide) return true;
    _entry = SideOf(_mesh.GetCorners(_triangle), onSide->side);
    _acrossStart = _mesh.GetNeighbours(_triangle)[onSide->side];
    return _acrossStart == 0 || _acrossStart != _target.triangle;
  }

  /// This and the calls that it makes answer whether the walk goes on.
  bool Step() {
    ++_idleSteps;
    const int acrossStart = std::exchange(_acrossStart, 0);
    auto exit = _vertex != 0 ? ExitOfFan() : ExitOfTriangle();
    // A start on an edge may leave by either of its triangles. Seen edge-on, the section runs
    // along the view and the exits of both count as ahead; the walk takes the better one,
    // whichever triangle the start was found in.
    if (acrossStart != 0 && _vertex == 0) {
      const int found = std::exchange(_triangle, acrossStart);
      const auto across = ExitOfTriangle();
      _triangle = found;
      if (across && (!exit || IsBetterStart(*across, *exit))) exit = across;
    }
    if (exit) return Pass(*exit);
    // A vertex without a way on lies on the border.
    if (_vertex != 0) return JumpGap({_vertex, _vertex});
    _triangle = acrossStart;
    return _triangle != 0;
  }

  /// From the start, a side just behind it, within the resolution, counts as ahead too: the walk
  /// takes the better exit, whatever the order of the corners.
  std::optional<Crossing> ExitOfTriangle() const {
    const TriangleCorners corners = _mesh.GetCorners(_triangle);
    std::optional<Crossing> best;
    for (int side = 0; side < 3; ++side) {
      const Edge edge = SideOf(corners, side);
      if (IsSameEdge(edge, _entry)) continue;
      const auto crossing = CrossEdge(_triangle, edge);
      if (!crossing || !IsAllowed(crossing->point)) continue;
      if (_hasCrossed) return crossing;
      if (!best || IsBetterStart(*crossing, *best)) best = crossing;
    }
    return best;
  }

  /// From the start, a vertex seen edge-on may have several triangles with an exit ahead; the walk
  /// takes the better one, whatever the order of the fan.
  std::optional<Crossing> ExitOfFan() const {
    const VKMMathVector back = _behind - _position;
    std::optional<Crossing> best;
    for (const int triangle : _fan) {
      const TriangleCorners corners = _mesh.GetCorners(triangle);
      const int corner = static_cast<int>(std::ranges::find(corners, _vertex) - corners.begin());
      const auto crossing = CrossEdge(triangle, SideOf(corners, (corner + 1) % 3));
      if (!crossing || !IsAllowed(crossing->point)) continue;
      if (!(back.IsZero() || back.GetAngleTo(crossing->point - _position) > kSameRayAngle))
        continue;
      if (_hasCrossed) return crossing;
      if (!best || IsBetterStart(*crossing, *best)) best = crossing;
    }
    return best;
  }

  std::optional<Crossing> CrossEdge(int triangle, const Edge& edge) const {
    const VKMMathPoint from = _mesh.GetPointAt(edge[0]);
    const VKMMathPoint to = _mesh.GetPointAt(edge[1]);
    const Crossing atFrom{from, triangle, edge, edge[0]};
    const Crossing atTo{to, triangle, edge, edge[1]};
    const auto isOnChord = [this](const VKMMathPoint& point) {
      return ParameterOnSegment(_start.point, _target.point, point).has_value();
    };
    if (isOnChord(from) && from.DistanceTo(_start.point) > _settings.resolution) return atFrom;
    if (isOnChord(to)) return atTo;

    const double depth = Dot(_start.point - from, _normal);
    if (std::abs(depth) < kCornerTolerance) return atFrom;
    const double rise = Dot(to - from, _normal);
    if (rise == 0) return std::nullopt;
    const double parameter = depth / rise;
    if (std::abs(parameter) < kCornerTolerance) return atFrom;
    if (std::abs(1 - parameter) < kCornerTolerance) return atTo;
    if (!(parameter > 0 && parameter < 1)) return std::nullopt;
    return Crossing{Lerp(from, to, parameter), triangle, edge};
  }

  double ChordReach(const Crossing& crossing) const {
    return Dot(crossing.point - _start.point, _target.point - _start.point);
  }

  double Lead(const VKMMathPoint& point) const { return Dot(point - _start.point, _forward); }

  /// A point level with the start, as every point of a wall seen edge-on from a start on its top
  /// edge, is ahead: within the resolution, so that rounding does not decide.
  bool IsAhead(const VKMMathPoint& point) const { return Lead(point) >= -_settings.resolution; }

  /// Where the section leads from a first exit: ahead or behind the start, by more than the
  /// resolution. From an exit level with the start, as on a wall seen edge-on, the section is
  /// followed across the mesh to its first crossing that is not level; the border or the bound
  /// leave the answer open.
  enum class Lean { Behind, Open, Ahead };
  Lean LeanOf(Crossing crossing) const {
    VKMMathPoint from = _start.point;
    for (int step = 0; step < _bound; ++step) {
      const double lead = Lead(crossing.point);
      if (lead > _settings.resolution) return Lean::Ahead;
      if (lead < -_settings.resolution) return Lean::Behind;
      const auto onward = Onward(crossing, from);
      if (!onward) break;
      from = std::exchange(crossing, *onward).point;
    }
    return Lean::Open;
  }

  /// The crossing that carries the section on from `crossing`, which it reached from `from`.
  /// Through a vertex it goes on by the triangle of the fan that turns least from that way.
  std::optional<Crossing> Onward(const Crossing& crossing, const VKMMathPoint& from) const {
    if (crossing.vertex == 0) {
      const int next =
          _mesh.GetNeighbourAcross(crossing.triangle, crossing.edge[0], crossing.edge[1]);
      if (next == 0) return std::nullopt;
      const TriangleCorners corners = _mesh.GetCorners(next);
      for (int side = 0; side < 3; ++side) {
        const Edge edge = SideOf(corners, side);
        if (IsSameEdge(edge, crossing.edge)) continue;
        if (const auto onward = CrossEdge(next, edge)) return onward;
      }
      return std::nullopt;
    }
    const VKMMathVector way = (crossing.point - from).Normalized();
    std::optional<Crossing> straightest;
    double bestAlong = 0;
    for (const int triangle : _mesh.GetTrianglesAround(crossing.vertex)) {
      const TriangleCorners corners = _mesh.GetCorners(triangle);
      const int corner =
          static_cast<int>(std::ranges::find(corners, crossing.vertex) - corners.begin());
      const auto onward = CrossEdge(triangle, SideOf(corners, (corner + 1) % 3));
      if (!onward) continue;
      const double along = Dot((onward->point - crossing.point).Normalized(), way);
      if (!straightest || along > bestAlong) {
        straightest = onward;
        bestAlong = along;
      }
    }
    return straightest;
  }

  /// Of two first exits, the one whose section leads on ahead; on a wall seen nearly edge-on the
  /// way up and the way down are both level with the start, and only one reaches what lies ahead
  /// of the wall. Between two alike, as where the section folds at a silhouette, the walk takes the
  /// one farther along the chord.
  bool IsBetterStart(const Crossing& crossing, const Crossing& other) const {
    const Lean lean = LeanOf(crossing);
    const Lean otherLean = LeanOf(other);
    if (lean != otherLean) return lean > otherLean;
    return ChordReach(crossing) > ChordReach(other);
  }

  bool IsAllowed(const VKMMathPoint& point) const {
    return (_hasCrossed && !_settings.staysAhead) || IsAhead(point);
  }

  bool Coincide(const VKMMathPoint& a, const VKMMathPoint& b) const {
    const VKMMathVector gap = a - b;
    return std::abs(gap[gap.DominantAxis()]) <= _settings.resolution;
  }

  bool Pass(const Crossing& crossing) {
    MoveTo(crossing);
    if (_vertex != 0) {
      std::erase(_fan, crossing.triangle);
      std::erase(_fan, _start.triangle);
      return !_fan.empty() && Record(crossing) && !HasArrived();
    }
    if (!Record(crossing)) return false;
    const int next = _mesh.GetNeighbourAcross(_triangle, _entry[0], _entry[1]);
    if (next == 0) return JumpGap(_entry);
    _triangle = next;
    return !HasArrived();
  }

  void MoveTo(const Crossing& crossing) {
    if (crossing.point.SquareDistanceTo(_position) > kSquareContactDistance) _behind = _position;
    _position = crossing.point;
    _triangle = crossing.triangle;
    _entry = crossing.edge;
    _vertex = crossing.vertex;
    _hasCrossed = true;
    if (_vertex != 0) _fan = _mesh.GetTrianglesAround(_vertex);
  }

  bool Record(const Crossing& crossing) {
    if (Coincide(crossing.point, Count() > 0 ? _found.points.back() : _start.point)) return true;
    return !Coincide(crossing.point, _target.point) && Append(crossing);
  }

  bool Append(const Crossing& crossing) {
    _found.points.push_back(crossing.point);
    _found.triangles.push_back(crossing.triangle);
    _idleSteps = 0;
    return _settings.extent == WalkExtent::Whole;
  }

  bool FanHoldsTarget() const { return std::ranges::find(_fan, _target.triangle) != _fan.end(); }

  bool HasArrived() const {
    if (_vertex == 0) return _triangle == _target.triangle || _triangle == _start.triangle;
    return FanHoldsTarget() || _vertex == _start.vertex || _vertex == _target.vertex;
  }

  /// Goes on where the section comes back onto the mesh. It left by a free edge, or by a vertex
  /// that is named twice.
  bool JumpGap(const Edge& exit) {
    if (!_target.IsLocated()) {
      _target.triangle = _triangle;
      return false;
    }
    if (Count() >= _bound) return false;
    const auto entry = FindWayBack(exit);
    if (!entry || Coincide(entry->point, _target.point)) return false;
    MoveTo(*entry);
    return Append(*entry) && !HasArrived();
  }

  /// Follows the border both ways, one edge at a time.
  std::optional<Crossing> FindWayBack(Edge exit) const {
    std::array<BorderCursor, 2> cursors;
    if (exit[0] == exit[1]) {
      BorderCursor probe{exit};
      if (Advance(probe) == 0) return std::nullopt;
      exit = probe.edge;
    }
    cursors[0].edge = {exit[1], exit[0]};
    cursors[1].edge = exit;

    for (int round = 0; round < _bound; ++round) {
      for (BorderCursor& cursor : cursors) {
        const int triangle = Advance(cursor);
        const auto crossing = triangle != 0 ? CrossEdge(triangle, cursor.edge) : std::nullopt;
        if (crossing && IsAhead(crossing->point) && !WasPassed(crossing->point)) return crossing;
      }
    }
    return std::nullopt;
  }

  /// Moves the cursor along the next free edge, and answers its triangle, or 0 when there is none.
  int Advance(BorderCursor& cursor) const {
    if (cursor.isStuck) return 0;
    const auto [previous, vertex] = cursor.edge;
    for (const int triangle : _mesh.GetTrianglesAround(vertex)) {
      for (const int other : _mesh.GetCorners(triangle)) {
        if (other == vertex || other == previous) continue;
        if (_mesh.GetNeighbourAcross(triangle, vertex, other) != 0) continue;
        cursor.edge = {vertex, other};
        return triangle;
      }
    }
    cursor.isStuck = true;
    return 0;
  }

  bool WasPassed(const VKMMathPoint& point) const {
    const auto isThere = [&](const VKMMathPoint& passed) { return Coincide(point, passed); };
    return isThere(_start.point) || std::ranges::any_of(_found.points, isThere);
  }

  const VKMCldPolygon& _mesh;
  const Place _start;
  Place& _target;
  const WalkSettings _settings;
  const int _bound;

  VKMMathVector _view;
  VKMMathVector _normal;   // of the cutting plane
  VKMMathVector _forward;  // unit

  VKMMathPoint _position;
  VKMMathPoint _behind;  // the last position that differs from it
  int _triangle = 0;
  Edge _entry{};
  int _acrossStart = 0;  // the other triangle of an edge that holds the start
  int _vertex = 0;
  std::vector<int> _fan;  // the triangles by which the walk may leave the vertex
  bool _hasCrossed = false;
  int _idleSteps = 0;  // since the last point was found
  Crossings _found;
};

/// A start at a corner of its triangle may leave by any triangle around that vertex.
Place OnCornerIfAny(const VKMCldPolygon& mesh, const Place& place) {
  for (const int vertex : mesh.GetCorners(place.triangle)) {
    if (mesh.GetPointAt(vertex).SquareDistanceTo(place.point) <= kSquareContactDistance) {
      return {place.point, 0, vertex};
    }
  }
  return {place.point, place.triangle, 0};
}

}  // namespace

std::optional<SidePosition> FindOnSides(const VKMCldPolygon& mesh, int triangle,
                                        const VKMMathPoint& point) {
  const auto corners = mesh.GetCornerPoints(triangle);
  for (int side = 0; side < 3; ++side) {
    if (const auto parameter = ParameterOnSegment(corners[side], corners[(side + 1) % 3], point)) {
      return SidePosition{side, *parameter};
    }
  }
  return std::nullopt;
}

Crossings WalkOnMesh(const VKMCldPolygon& mesh, const Place& start, Place& target,
                     const WalkSettings& settings) {
  if (start.triangle == 0) {
    return mesh.IsValidAt(start.vertex) ? Walker(mesh, start, target, settings).Run() : Crossings();
  }
  if (start.triangle == target.triangle || !mesh.IsTriangleValid(start.triangle)) return {};
  return Walker(mesh, OnCornerIfAny(mesh, start), target, settings).Run();
}

}  // namespace vkm::onmesh
