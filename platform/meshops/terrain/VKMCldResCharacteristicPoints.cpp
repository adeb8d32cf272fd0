/*
 * Sorts the vertices of a height field into peaks, troughs and saddles by the heights met on a
 * horizontal circle round each one. `Run` copies the caller's terrain into a mesh that keeps the
 * point numbers, then passes its vertices one by one to a single `RingClassifier`, which floods
 * outwards over the triangles and notes where edges cross the circle. Peaks and troughs are stored
 * at once, but saddles wait until all candidates are known, since they compete for the most level
 * normal.
 */
#include "platform/meshops/terrain/VKMCldResCharacteristicPoints.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/NewArray.h"
#include "platform/math/PointGrid.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

constexpr double kRadiusInEdges = 1.5;
// Signs round a closed ring change an even number of times: a plain slope gives 2, so 4 is the
// least that shows a saddle.
constexpr int kSaddleSignChanges = 4;

enum class Relief { None, Peak, Trough, Saddle };

/// Every point under its own number, and the triangles on usable, finite points.
IndexedMesh ReadTerrain(const VKMCldResCharacteristicPoints::T_Mesh& mesh) {
  // Points that cannot be used are still copied, so that point n stays at index n - 1; only
  // triangles are left out.
  IndexedMesh terrain;
  const int pointCount = mesh.GetPointCount();
  for (int point = 1; point <= pointCount; ++point) terrain.points.push_back(mesh.GetPoint(point));
  // The range test must come first, as it guards the index into the points and turns away the
  // zeros of a removed triangle.
  const auto isUsable = [&](int point) {
    return point >= 1 && point <= pointCount && mesh.IsPointUsable(point) &&
           terrain.points[point - 1].IsFinite();
  };
  for (int triangle = 1, count = mesh.GetTriangleCount(); triangle <= count; ++triangle) {
    const TriangleCorners corners = mesh.GetTriangleCorners(triangle);
    if (std::ranges::all_of(corners, isUsable) && !RepeatsVertex(corners)) {
      terrain.triangles.push_back({corners[0] - 1, corners[1] - 1, corners[2] - 1});
    }
  }
  return terrain;
}

// Lengths are taken in space, not in plan. Without edges the mean is 0, and no vertex then gets a
// ring.
double MeanEdgeLength(const VKMIPolyMesh& mesh) {
  const std::vector<MeshEdge> edges = mesh.Store().Edges();
  double sum = 0.0;
  for (const auto& [from, to] : edges) {
    sum += mesh.GetVertexPosition(from).DistanceTo(mesh.GetVertexPosition(to));
  }
  return edges.empty() ? 0.0 : sum / static_cast<double>(edges.size());
}

// One object serves all vertices: `TraceRing` resets the ring and both flags, while `_visitor` is
// never cleared but stamped with the vertex number. This relies on classifying each vertex once,
// since old stamps of the same number would stop its flood.
class RingClassifier {
public:
  RingClassifier(const IndexedMesh& terrain, const TriangleStore& store, double radius,
                 double slope)
      : _points(terrain.points),
        _store(store),
        _squareRadius(Square(radius)),
        _leastRise(slope * radius),
        _visitor(store.MaxTriangleNumber() + 1) {}

  // `TraceRing` must succeed first, because an empty ring would pass both sign tests. A single
  // crossing of sign 0 rules out a peak and a trough, but not a saddle.
  Relief Classify(int vertex) {
    if (!TraceRing(vertex)) return Relief::None;
    const auto hasSign = [&](int sign) {
      return std::ranges::all_of(_ring, [&](const Crossing& at) { return at.sign == sign; });
    };
    if (hasSign(-1)) return _hasHigher ? Relief::None : Relief::Peak;
    if (hasSign(1)) return _hasLower ? Relief::None : Relief::Trough;
    return CountSignChanges() >= kSaddleSignChanges ? Relief::Saddle : Relief::None;
  }

private:
  struct Crossing {
    VKMMathVector offset;
    int sign;
  };

  /// Floods the triangles that meet the disc. False when there is no whole ring.
  bool TraceRing(int vertex) {
    _vertex = vertex;
    _ring.clear();
    _hasHigher = _hasLower = false;
    std::vector<int> pending = _store.TrianglesAround(vertex);
    for (const int triangle : pending) _visitor[triangle] = vertex;
    while (!pending.empty()) {
      const int triangle = pending.back();
      pending.pop_back();
      const TriangleCorners corners = _store.Corners(triangle);
      const std::array<int, 3> neighbours = _store.Neighbours(triangle);
      for (int side = 0; side < 3; ++side) {
        // Going from the lower to the higher number makes both triangles of an edge compute the
        // very same crossings, so they agree on whether it meets the disc.
        const auto [low, high] = std::minmax(corners[side], corners[NextCorner(side)]);
        const std::size_t earlier = _ring.size();
        if (!MeetEdge(low, high)) continue;
        const int neighbour = neighbours[side];
        // Only a border edge that crosses the circle breaks the ring; a hole that lies wholly
        // inside it does no harm.
        if (neighbour == 0 && _ring.size() > earlier) return false;
        // Of triangles 4 and 9 that share an edge, 4 drops the crossings and 9 keeps them, so each
        // counts once.
        if (neighbour > triangle) _ring.resize(earlier);  // the neighbour brings them
        if (neighbour != 0 && std::exchange(_visitor[neighbour], vertex) != vertex) {
          pending.push_back(neighbour);
        }
      }
    }
    return !_ring.empty();
  }

  /// Records where the edge crosses the circle, and answers whether it meets the disc.
  bool MeetEdge(int from, int to) {
    const VKMMathVector start = OffsetOf(from);
    const VKMMathVector step = OffsetOf(to) - start;
    // Both ends are tested before any return, because the call also notes their heights.
    const bool startsInside = NoteIfInside(from);
    const bool endsInside = NoteIfInside(to);
    if (startsInside && endsInside) return true;

    const double squareLength = PlanDot(step, step);
    if (squareLength == 0) return false;
    // Positions along the edge run from 0 to 1. With radius 5, an edge from (-10, 3) to (10, 3)
    // has `closest` 0.5 and a squared half chord of 16 / 400 = 0.04, so it crosses at 0.3 and 0.7,
    // where x is -4 and 4.
    const double closest = -PlanDot(start, step) / squareLength;
    const VKMMathVector foot = start + step * closest;
    const double squareHalfChord = (_squareRadius - PlanDot(foot, foot)) / squareLength;
    if (!startsInside && !endsInside && !(squareHalfChord > 0 && closest > 0 && closest < 1)) {
      return false;
    }
    // Rounding can take the value just below 0 when an end lies almost on the circle, and the root
    // would then not be a number.
    const double halfChord = std::sqrt(std::max(squareHalfChord, 0.0));
    if (!startsInside) AddCrossing(start + step * (closest - halfChord));
    if (!endsInside) AddCrossing(start + step * (closest + halfChord));
    return true;
  }

  bool NoteIfInside(int other) {
    const VKMMathVector offset = OffsetOf(other);
    if (PlanDot(offset, offset) >= _squareRadius) return false;
    // Of equally high vertices 3 and 7 within reach of each other, 7 sees 3 and gets both flags,
    // so it is neither peak nor trough; 3 is unaffected.
    const bool winsTie = offset.z == 0 && other < _vertex;
    _hasHigher = _hasHigher || offset.z > 0 || winsTie;
    _hasLower = _hasLower || offset.z < 0 || winsTie;
    return true;
  }

  void AddCrossing(const VKMMathVector& offset) {
    const int sign = (offset.z > 0) - (offset.z < 0);
    // With slope 0.1 and radius 5, a crossing 0.4 higher is below the least rise of 0.5 and gets
    // sign 0.
    _ring.push_back({offset, std::abs(offset.z) >= _leastRise ? sign : 0});
  }

  int CountSignChanges() const {
    std::vector<std::pair<double, int>> byAngle;
    for (const auto& [offset, sign] : _ring) {
      if (sign != 0) byAngle.emplace_back(std::atan2(offset.y, offset.x), sign);
    }
    // The flood finds crossings in no order round the circle, so they are sorted by angle; the
    // last is then compared with the first. Signs +, +, - give 2 changes.
    std::ranges::sort(byAngle);
    int changes = 0;
    for (std::size_t i = 0; i < byAngle.size(); ++i) {
      changes += byAngle[i].second != byAngle[(i + 1) % byAngle.size()].second;
    }
    return changes;
  }

  VKMMathVector OffsetOf(int other) const { return _points[other - 1] - _points[_vertex - 1]; }
  static double PlanDot(const VKMMathVector& a, const VKMMathVector& b) {
    return a.x * b.x + a.y * b.y;
  }

  const std::vector<VKMMathPoint>& _points;
  const TriangleStore& _store;
  double _squareRadius;
  double _leastRise;
  std::vector<int> _visitor;  // for each triangle, the last vertex whose flood reached it

  int _vertex = 0;
  std::vector<Crossing> _ring;
  bool _hasHigher = false;
  bool _hasLower = false;
};

/// The candidates that have no more level one within the radius; on a tie, the first.
std::vector<int> MostLevel(const std::vector<int>& candidates, const VKMIPolyMesh& mesh,
                           double radius) {
  PointGrid plan(radius);
  std::vector<std::pair<double, int>> ranks;
  for (const int vertex : candidates) {
    const VKMMathPoint point = mesh.GetVertexPosition(vertex);
    // The height is dropped so that the radius is measured in plan. Grid points, ranks and
    // candidates share one index.
    plan.Add({point.x, point.y, 0});
    ranks.emplace_back(-std::abs(mesh.Store().VertexNormal(vertex).z), vertex);
  }
  std::vector<int> kept;
  for (int i = 0; i < plan.Size(); ++i) {
    // A candidate is compared with all others, even those that are themselves dropped: in a row
    // where each is more level than the one before and reaches only its neighbours, just the last
    // stays.
    if (std::ranges::none_of(plan.Within(plan.Point(i), radius),
                             [&](int other) { return ranks[other] < ranks[i]; })) {
      kept.push_back(candidates[i]);
    }
  }
  return kept;
}

}  // namespace
}  // namespace vkm

void VKMCldResCharacteristicPoints::LoadMesh(const T_Mesh* mesh) {
  _mesh = mesh;
  _peaks = _troughs = _saddles = {};
}

bool VKMCldResCharacteristicPoints::Run() {
  using namespace vkm;
  if (!_mesh) return false;
  _peaks = _troughs = _saddles = {};
  const IndexedMesh terrain = ReadTerrain(*_mesh);
  const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(terrain);
  const double radius = _ringRadius > 0 ? _ringRadius : kRadiusInEdges * MeanEdgeLength(*mesh);

  RingClassifier classifier(terrain, mesh->Store(), radius, _slope);
  std::vector<int> saddles;
  for (const int vertex : mesh->GetVertices()) {
    const Relief relief = classifier.Classify(vertex);
    if (relief == Relief::Peak) _peaks.Add(vertex, mesh->GetVertexPosition(vertex));
    if (relief == Relief::Trough) _troughs.Add(vertex, mesh->GetVertexPosition(vertex));
    if (relief == Relief::Saddle) saddles.push_back(vertex);
  }
  for (const int vertex : MostLevel(saddles, *mesh, radius)) {
    _saddles.Add(vertex, mesh->GetVertexPosition(vertex));
  }
  return true;
}

void VKMCldResCharacteristicPoints::Found::Add(int number, const VKMMathPoint& point) {
  _numbers.push_back(number);
  _xyz.insert(_xyz.end(), {point.x, point.y, point.z});
}

int VKMCldResCharacteristicPoints::Found::Get(int*& numbers) const {
  return vkm::HandOut(_numbers, numbers);
}

int VKMCldResCharacteristicPoints::Found::Get(double*& xyz) const {
  // The count handed out is of coordinates: 12 of them belong to 4 vertices.
  return vkm::HandOut(_xyz, xyz) / 3;
}
