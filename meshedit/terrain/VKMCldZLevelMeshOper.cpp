#include "VKMCldZLevelMeshOper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VKMCldTolerance.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/Predicates.h"
#include "platform/meshops/planar/VKMPolyOperators2D.h"
#include "platform/model/VKMGeoFactory.h"

namespace {

using Points = std::vector<VKMMathPoint>;
using vkm::MeshEdge;

constexpr int kFrameCorners = 4;
constexpr double kFrameMargin = 0.01;  // of the extent along x
constexpr int kBoundingBar = 1;
constexpr int kConstrainingBar = 0;

MeshEdge Sorted(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

/// The vertices to triangulate, counted from 1: a frame round the contours, then their points.
class Plan {
public:
  Plan(const VKMMathBox& box, int pointCount) : _centre(box.GetCenter()) {
    _places.reserve(pointCount);
    VKMMathPoint low, high;
    box.GetExtremities(low, high);
    const double margin = kFrameMargin * (high.x - low.x);
    _points = {{low.x - margin, low.y - margin, 0},
               {high.x + margin, low.y - margin, 0},
               {high.x + margin, high.y + margin, 0},
               {low.x - margin, high.y + margin, 0}};
  }

  void AddContour(const Points& points, bool isClosed) {
    if (points.size() < 2) return;
    const int first = Count() + 1;
    for (const VKMMathPoint& point : points) {
      if (!_places.insert(KeyOf(PlaceOf(point))).second) continue;
      _points.push_back(point);
      if (Count() > first) AddSegment(Count() - 1, Count());
    }
    if (Count() == first) _points.pop_back();
    const bool comesBack = Count() > first && PlaceOf(points.back()) == PlaceOf(Point(first));
    if (Count() > first + 1 && (isClosed || comesBack)) {
      AddSegment(first, Count());
      _loops.emplace(Count(), first);
    }
  }

  int Count() const { return static_cast<int>(_points.size()); }
  const Points& AllPoints() const { return _points; }
  const VKMMathPoint& Point(int vertex) const { return _points[vertex - 1]; }
  VKMMathPoint2D Flat(int vertex) const {
    return {Point(vertex).x - _centre.x, Point(vertex).y - _centre.y};
  }
  /// Rising, each once; call `SortSegments` when all contours are in.
  const std::vector<MeshEdge>& Segments() const { return _segments; }
  void SortSegments() { std::ranges::sort(_segments); }
  bool IsSegment(const MeshEdge& edge) const {
    return std::ranges::binary_search(_segments, Sorted(edge[0], edge[1]));
  }

  /// How far apart two vertices are in number; on one closed contour, the short way round.
  int Span(int a, int b) const {
    const auto [low, high] = Sorted(a, b);
    const auto loop = _loops.lower_bound(high);
    if (loop == _loops.end() || low < loop->second) return high - low;
    return std::min(high - low, loop->first - loop->second + 1 - (high - low));
  }

private:
  /// Each pair comes once: a contour's own segments rise, and its closing one starts lower.
  void AddSegment(int from, int to) { _segments.push_back({from, to}); }

  /// Points that floats, measured from the centre of the contours, cannot tell apart in plan are
  /// one: so their spacing decides, not their distance from the origin.
  using Place = std::array<float, 2>;
  /// The bits of both floats, with -0 as +0, so that equal keys are equal places.
  static std::uint64_t KeyOf(const Place& place) {
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value + 0.0f); };
    return std::uint64_t{bits(place[0])} << 32 | bits(place[1]);
  }
  Place PlaceOf(const VKMMathPoint& point) const {
    const VKMMathVectorf offset(point - _centre);
    return {offset.x, offset.y};
  }

  VKMMathPoint _centre;
  Points _points;
  std::unordered_set<std::uint64_t> _places;
  std::vector<MeshEdge> _segments;
  std::map<int, int> _loops;  // from the last vertex of each closed contour to its first
};

bool ComputeOverlayNDO(const Plan& plan, VKMPolyPolygon2D& polygon) {
  VKMPolyBooleanOper2D overlay(polygon);
  for (int vertex = 1; vertex <= plan.Count(); ++vertex) {
    if (overlay.CreateVertex(plan.Flat(vertex)) != vertex) return false;
  }
  for (int corner = 1; corner <= kFrameCorners; ++corner) {
    overlay.AddBar(corner, corner % kFrameCorners + 1, kBoundingBar);
  }
  for (const auto& [from, to] : plan.Segments()) overlay.AddBar(from, to, kConstrainingBar);
  if (FAILED(overlay.Run())) return false;

  // Where contours cross, a vertex would have two heights.
  for (int crossing = plan.Count() + 1; crossing <= polygon.GetMaxVertexIndex(); ++crossing) {
    polygon.RemoveVertex(crossing);
  }
  return SUCCEEDED(VKMPolyTriangulateOper2D().Run(polygon));
}

/// Turns flat triangles towards the next level, so that a spur or a valley gets a slope.
class TerraceFlipper {
public:
  TerraceFlipper(VKMCldPolygon& mesh, const Plan& plan, double resolution)
      : _mesh(mesh), _plan(plan), _resolution(resolution) {}

  void Run() {
    std::vector<int> waiting = _mesh.GetValidTriangles();
    const auto isSettled = [&](int triangle) { return !IsFlat(triangle) || Resolve(triangle); };
    while (std::erase_if(waiting, isSettled) > 0) {
    }
  }

private:
  double Height(int vertex) const { return _plan.Point(vertex).z; }

  bool IsFlat(int triangle) const {
    const auto [a, b, c] = _mesh.GetCorners(triangle);
    return std::abs(Height(b) - Height(a)) <= _resolution &&
           std::abs(Height(c) - Height(a)) <= _resolution;
  }

  /// The height of the first corner that leaves `level`.
  double ApexHeight(int triangle, double level) const {
    const vkm::TriangleCorners corners = _mesh.GetCorners(triangle);
    return Height(*std::find_if(corners.begin(), corners.end() - 1, [&](int corner) {
      return std::abs(Height(corner) - level) >= _resolution;
    }));
  }

  /// The corners in winding order, the chord first: the side that cuts off most of the contour.
  /// A segment of a contour is no chord.
  std::optional<vkm::TriangleCorners> FromChord(int triangle) const {
    const vkm::TriangleCorners corners = _mesh.GetCorners(triangle);
    std::optional<vkm::TriangleCorners> best;
    for (int k = 0; k < 3; ++k) {
      const int from = corners[k], to = corners[(k + 1) % 3];
      if (_plan.IsSegment({from, to})) continue;
      if (!best || _plan.Span(from, to) > _plan.Span((*best)[0], (*best)[1])) {
        best = {from, to, corners[(k + 2) % 3]};
      }
    }
    return best;
  }

  /// False when the triangle stays as it is for now.
  bool Resolve(int triangle) {
    const auto corners = FromChord(triangle);
    if (!corners) return false;
    const auto [from, to, top] = *corners;
    const int across = _mesh.GetNeighbourAcross(triangle, from, to);
    if (across == 0) return _mesh.RemoveTriangle(triangle);
    if (IsFlat(across)) return false;

    const double level = Height(_mesh.GetCorners(triangle)[0]);
    const auto facesOtherLevel = [&](int end) {
      const int beside = _mesh.GetNeighbourAcross(triangle, top, end);
      return beside != 0 &&
             std::abs(ApexHeight(beside, level) - ApexHeight(across, level)) >= _resolution;
    };
    const auto [a, b, c] = _mesh.GetCorners(across);
    const VKMMathPoint2D apex = _plan.Flat(a + b + c - from - to);
    const bool isConvex = vkm::Orientation(_plan.Flat(top), _plan.Flat(from), apex) > 0 &&
                          vkm::Orientation(apex, _plan.Flat(to), _plan.Flat(top)) > 0;
    return isConvex && facesOtherLevel(from) && facesOtherLevel(to) && _mesh.FlipEdge(from, to);
  }

  VKMCldPolygon& _mesh;
  const Plan& _plan;
  double _resolution;
};

/// For each vertex of the plan, the contours of the points within a radius of it, rising; a
/// contour comes once for each of its points. All points are sorted by the cell of a grid that
/// they fall in, and so are the vertices, so that one sweep reads the cells around each vertex
/// in turn: a hashed grid would wait on memory for nearly every cell of a large plan.
class ContoursNear {
public:
  ContoursNear(const Plan& plan, const std::vector<Points>& contours, double radius) {
    // Two points within the radius lie in the same cell or in neighbouring ones. An infinite
    // radius gives infinite cells, which puts every point in the one cell 0.
    const double cellSize = radius > 0 ? 2 * radius : 1;
    const auto cellOf = [&](const VKMMathPoint& point) {
      Cell cell;
      for (int axis = 0; axis < 3; ++axis) {
        const double number = std::floor(point[axis] / cellSize);
        cell[axis] = static_cast<std::int64_t>(std::clamp(number, -kLastCell, kLastCell));
      }
      return cell;
    };

    std::vector<Stored> stored;
    for (int contour = 0, index = 0; contour < std::ssize(contours); ++contour) {
      for (const VKMMathPoint& point : contours[contour]) {
        if (point.IsFinite()) stored.push_back({cellOf(point), index, contour, point});
        ++index;
      }
    }
    std::ranges::sort(stored, {},
                      [](const Stored& entry) { return std::tuple(entry.cell, entry.index); });

    std::vector<std::pair<Cell, int>> queries;
    for (int vertex = kFrameCorners + 1; vertex <= plan.Count(); ++vertex)
      queries.emplace_back(cellOf(plan.Point(vertex)), vertex);
    std::ranges::sort(queries);

    std::vector<std::pair<int, int>> found;  // vertex, contour; by vertex, then rising
    std::vector<int> countAt(plan.Count() + 2);
    std::array<std::size_t, 9> cursors{};
    std::vector<std::pair<int, int>> near;  // point index, contour
    for (const auto& [cell, vertex] : queries) {
      const VKMMathPoint& centre = plan.Point(vertex);
      near.clear();
      for (int offset = 0; offset < 9; ++offset) {
        const Cell low{cell[0] + offset / 3 - 1, cell[1] + offset % 3 - 1, cell[2] - 1};
        const Cell high{low[0], low[1], cell[2] + 1};
        std::size_t& at = cursors[offset];
        while (at < stored.size() && stored[at].cell < low) ++at;
        for (std::size_t k = at; k < stored.size() && stored[k].cell <= high; ++k) {
          if (centre.DistanceTo(stored[k].point) <= radius)
            near.emplace_back(stored[k].index, stored[k].contour);
        }
      }
      std::ranges::sort(near);
      for (const auto& [index, contour] : near) found.emplace_back(vertex, contour);
      countAt[vertex + 1] += static_cast<int>(near.size());
    }
    // A counting sort by vertex keeps the order of each vertex's contours.
    _first.resize(plan.Count() + 2);
    std::partial_sum(countAt.begin(), countAt.end(), _first.begin());
    _contours.resize(found.size());
    std::vector<int> next(_first.begin(), _first.end() - 1);
    for (const auto& [vertex, contour] : found) _contours[next[vertex]++] = contour;
  }

  std::span<const int> At(int vertex) const {
    return std::span(_contours).subspan(_first[vertex], _first[vertex + 1] - _first[vertex]);
  }

private:
  using Cell = std::array<std::int64_t, 3>;
  struct Stored {
    Cell cell;
    int index;  // among all points of the contours, in order
    int contour;
    VKMMathPoint point;
  };
  /// Points beyond this cell share it, which keeps differences of cell numbers in range.
  static constexpr double kLastCell = 0x1p61;

  std::vector<int> _first;  // of each vertex in `_contours`
  std::vector<int> _contours;
};

/// Removes each triangle that lies wholly on the first contour of its height that it touches.
void DoCrust(VKMCldPolygon& mesh, const Plan& plan, const std::vector<Points>& contours,
             double resolution) {
  const ContoursNear contoursAt(plan, contours, resolution);
  for (const int triangle : mesh.GetValidTriangles()) {
    const auto [a, b, c] = mesh.GetCorners(triangle);
    const auto [low, high] = std::minmax({plan.Point(a).z, plan.Point(b).z, plan.Point(c).z});
    int first = static_cast<int>(contours.size());
    for (const int vertex : {a, b, c}) {
      for (const int contour : contoursAt.At(vertex)) {
        const double level = contours[contour].front().z;
        if (level >= low - resolution && level <= high + resolution)
          first = std::min(first, contour);
      }
    }
    const auto isOnIt = [&](int vertex) {
      return std::ranges::binary_search(contoursAt.At(vertex), first);
    };
    if (isOnIt(a) && isOnIt(b) && isOnIt(c)) mesh.RemoveTriangle(triangle);
  }
}

}  // namespace

HRESULT VKMCldZLevelMeshOper::Run(VKMCldPolygon*& mesh) const {
  if (!_factory || !_contours || _contours->GetPointCount() < 1) return E_FAIL;
  Plan plan(_contours->GetBoundingBox(), _contours->GetPointCount());
  std::vector<Points> contours;
  for (const VKMCldScan* scan : _contours->GetScans()) {
    const Points& points = contours.emplace_back(scan->GetPoints());
    if (!std::ranges::all_of(points, &VKMMathPoint::IsFinite)) return E_FAIL;
    plan.AddContour(points, scan->IsClosed());
  }
  plan.SortSegments();
  VKMPolyPolygon2D polygon;
  if (contours.empty() || !ComputeOverlayNDO(plan, polygon)) return E_FAIL;
  // Doubles keep each vertex on its contour point however far the terrain lies from the origin.
  VKMCldSetOfPointsD* points = _factory->CreateCldSetOfPointsD();
  VKMCldPolygon* terrain = points ? _factory->CreateCldPolygon(points) : nullptr;
  if (!terrain) return E_FAIL;

  terrain->AddPoints(plan.AllPoints());
  for (VKMPolyFaceIter2D faces(polygon); const VKMPolyFace2D* face = faces.Next();) {
    terrain->AddTriangle(face->vertices);
  }
  const double resolution = VKMCldTolerance::ResolutionG0(_factory);
  TerraceFlipper(*terrain, plan, resolution).Run();
  for (int corner = 1; corner <= kFrameCorners; ++corner) terrain->RemovePointAt(corner);
  DoCrust(*terrain, plan, contours, resolution);
  terrain->Compact();
  mesh = terrain;
  return S_OK;
}
