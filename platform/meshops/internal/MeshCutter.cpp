/*
 * Cuts polylines into a triangle mesh as edges, working on a densely numbered copy so that the
 * mesh itself changes only in `Commit`. `Insert` brings points in as vertices, and `CutAlong`
 * joins them by surface paths, splitting the edges that these cross. `_parents` leads from each
 * part to the own triangle it came from, which tells added edges from those of the mesh. Points go
 * in before cuts, since the flips after an insertion do not consult `_cuts`.
 */
#include "platform/meshops/internal/MeshCutter.h"

#include <algorithm>
#include <numeric>

#include "platform/math/BoxTree.h"
#include "platform/meshops/internal/EdgeChains.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

/// The part of the resolution below which a distance is only rounding.
constexpr double kRoundingRatio = 1e-6;

/// Whether the Delaunay diagonal of a flat quadrilateral is that from `left` to `right`.
bool PrefersOtherDiagonal(const VKMMathPoint& from, const VKMMathPoint& to,
                          const VKMMathPoint& left, const VKMMathPoint& right) {
  // The sine of the sum of the angles at `left` and `right`, scaled by the side lengths: negative
  // when together they exceed 180 degrees. The corners of a square give 0, so neither diagonal is
  // preferred and flips cannot alternate.
  const double sineOfSum = Cross(from - left, to - left).Norm() * Dot(from - right, to - right) +
                           Cross(from - right, to - right).Norm() * Dot(from - left, to - left);
  // Otherwise the other diagonal would run outside the quadrilateral.
  const bool isConvex = Dot(Cross(right - left, from - left), Cross(right - left, to - left)) < 0;
  return sineOfSum < 0 && isConvex;
}

}  // namespace

MeshCutter::MeshCutter(VKMIPolyMesh& mesh, double resolution, bool mergesPoints)
    : _mesh(mesh),
      _copy(MakePolyMesh(ToIndexedMesh(mesh.Store()))),
      _store(_copy->Store()),
      _ownVertices(mesh.GetVertices()),
      _ownTriangles(mesh.GetTriangles()),
      _parents(_ownTriangles.size() + 1),
      _resolution(resolution),
      _rounding(kRoundingRatio * resolution),
      _mergesPoints(mergesPoints) {
  std::iota(_parents.begin(), _parents.end(), 0);
}

int MeshCutter::CopyOf(int vertex) const {
  if (!_mesh.IsVertexValid(vertex)) return 0;
  // Needs `_ownVertices` in ascending order. With own vertices 2, 5 and 9, vertex 5 is number 2 in
  // the copy.
  return static_cast<int>(std::ranges::lower_bound(_ownVertices, vertex) - _ownVertices.begin()) +
         1;
}

double MeshCutter::Reach(int vertex) const {
  const bool isOwn = vertex <= static_cast<int>(_ownVertices.size());
  // Without merging, an inserted vertex attracts only what coincides with it up to rounding, so
  // that close points stay apart.
  return isOwn || _mergesPoints ? _resolution : _rounding;
}

bool MeshCutter::IsInsideOneTriangle(std::span<const int> trianglesOfEdge) const {
  return trianglesOfEdge.size() == 2 &&
         _parents[trianglesOfEdge[0]] == _parents[trianglesOfEdge[1]];
}

int MeshCutter::Insert(const VKMMathPoint& point) {
  const auto hit = _store.Tree().Nearest(point);
  if (!hit) return 0;
  const TriangleCorners corners = _store.Corners(hit->number);
  const auto vertexNear = [&](const VKMMathPoint& position) {
    int nearest = 0;
    double least = BoxTree::kNoLimit;
    for (const int vertex : corners) {
      const double distance = (Position(vertex) - position).Norm();
      if (distance > Reach(vertex) || distance >= least) continue;
      nearest = vertex;
      least = distance;
    }
    return nearest;
  };
  if (const int vertex = vertexNear(hit->point)) return vertex;

  // An edge that an earlier point has brought in is no feature of the mesh, and attracts nothing.
  std::optional<PathPoint> foot;
  double least = BoxTree::kNoLimit;
  for (int side = 0; side < 3; ++side) {
    const int from = corners[side];
    const int to = corners[NextCorner(side)];
    const SimplexPoint onEdge = NearestPoint({Position(from), Position(to)}, hit->point);
    const double distance = std::sqrt(onEdge.squareDistance);
    if (from == to || distance > _resolution || distance >= least) continue;
    // A corner that is nearest here has already refused the point in `vertexNear`, so sliding to
    // it would merge points meant to stay apart.
    if (distance > _rounding && (onEdge.part == SimplexPart::Corner ||
                                 IsInsideOneTriangle(_store.TrianglesOfEdge(from, to)))) {
      continue;
    }
    foot = {{from, to}, onEdge.point};
    least = distance;
  }
  // Moving onto the edge may have brought the point within reach of one of its ends.
  if (const int vertex = foot ? vertexNear(foot->position) : 0) return vertex;
  const int vertex =
      foot ? SplitEdge(foot->edge, foot->position) : SplitTriangle(hit->number, hit->point);
  ImproveAround(vertex);
  return vertex;
}

void MeshCutter::AddPart(int triangle, const TriangleCorners& corners) {
  _store.AddTriangle(corners);
  // Entries are found by triangle number, so each added triangle needs its own, in the same order.
  _parents.push_back(_parents[triangle]);
}

int MeshCutter::SplitTriangle(int triangle, const VKMMathPoint& position) {
  const int vertex = _copy->AddVertex(position);
  const auto [a, b, c] = _store.Corners(triangle);
  // One part keeps the old number, so that `Commit` can still match the first numbers to the own
  // triangles.
  _store.SetTriangle(triangle, {a, b, vertex});
  AddPart(triangle, {b, c, vertex});
  AddPart(triangle, {c, a, vertex});
  return vertex;
}

int MeshCutter::SplitEdge(const MeshEdge& edge, const VKMMathPoint& position) {
  const int vertex = _copy->AddVertex(position);
  // Every triangle on the edge is split, so that no neighbour keeps an undivided side. Triangle 1
  // 2 3, split on 1-2 at 9, becomes 9 2 3 and 1 9 3, with its winding kept.
  for (const int triangle : _store.TrianglesOfEdge(edge[0], edge[1])) {
    const TriangleCorners corners = _store.Corners(triangle);
    _store.SetTriangle(triangle, WithVertexReplaced(corners, edge[0], vertex));
    AddPart(triangle, WithVertexReplaced(corners, edge[1], vertex));
  }
  // The halves of an earlier cut take over its direction and rank.
  if (const auto split = _cuts.extract(UndirectedKey(edge[0], edge[1]))) {
    const auto [ends, rank] = split.mapped();
    _cuts[UndirectedKey(ends[0], vertex)] = {{ends[0], vertex}, rank};
    _cuts[UndirectedKey(vertex, ends[1])] = {{vertex, ends[1]}, rank};
  }
  return vertex;
}

// Keeping the parts of each triangle Delaunay makes most neighbouring points share an edge, so that
// a dense polyline does not cross a thicket of slivers. Each flip adds an edge to the vertex.
void MeshCutter::ImproveAround(int vertex) {
  for (std::vector<int> pending = _store.TrianglesAround(vertex); !pending.empty();) {
    const TriangleCorners corners = _store.Corners(pending.back());
    pending.pop_back();
    const int corner = CornerOf(corners, vertex);
    const int from = corners[NextCorner(corner)];
    const int to = corners[PreviousCorner(corner)];
    const std::vector<int> pair = _store.TrianglesOfEdge(from, to);
    // Only an edge between parts of one flat own triangle may flip, so the surface keeps its
    // shape.
    if (!IsInsideOneTriangle(pair)) continue;
    const int left = OppositeVertex(_store.Corners(pair[0]), from, to);
    const int right = OppositeVertex(_store.Corners(pair[1]), from, to);
    if (PrefersOtherDiagonal(Position(from), Position(to), Position(left), Position(right)) &&
        _store.FlipEdge(from, to)) {
      pending.insert(pending.end(), pair.begin(), pair.end());
    }
  }
}

bool MeshCutter::CutAlong(std::span<const std::vector<int>> polylines) {
  // On an inconsistently wound mesh, a normal asked for after an edit costs a pass.
  std::map<int, VKMMathVector> normals;
  for (const std::vector<int>& polyline : polylines) {
    for (const int vertex : polyline) normals[vertex] = _store.VertexNormal(vertex);
  }
  for (const std::vector<int>& polyline : polylines) {
    for (std::size_t i = 1; i < polyline.size(); ++i) {
      const int from = polyline[i - 1];
      const int to = polyline[i];
      if (from != to && !Join(from, to, normals[from] + normals[to])) return false;
    }
  }
  return true;
}

bool MeshCutter::Join(int from, int to, const VKMMathVector& normal) {
  const VKMMathPoint start = Position(from);
  if (!_store.TrianglesOfEdge(from, to).empty()) {
    return Imprint(std::array{PathPoint{{from, from}, start}, PathPoint{{to, to}, Position(to)}});
  }
  const VKMMathVector chord = (Position(to) - start).Normalized();
  const VKMMathVector across = Cross(chord, normal);
  // The cut follows the plane through the chord and the normal. If these are parallel, or the
  // normal is zero, any plane through the chord serves.
  const VKMMathVector sideways =
      across.Norm() > kRoundingRatio ? across.Normalized() : chord.AnyPerpendicular();
  const auto heightOf = [&](int vertex) {
    const double height = Dot(Position(vertex) - start, sideways);
    // Vertices within reach count as on the plane, so that the path runs through them and not
    // close beside them.
    return std::abs(height) <= Reach(vertex) ? 0.0 : height;
  };

  std::vector<PathPoint> path = FindSurfacePath(_store, from, to, heightOf);
  if (!Imprint(path)) return false;
  if (path.back().edge == MeshEdge{to, to}) return true;
  // The path stopped short of `to`, so the rest is sought from the other end. This must follow the
  // first imprint, which splits edges of the store; reversing keeps the cuts running towards `to`.
  path = FindSurfacePath(_store, to, from, heightOf);
  std::ranges::reverse(path);
  return Imprint(path);
}

bool MeshCutter::Imprint(std::span<const PathPoint> path) {
  int previous = 0;
  for (const auto& [edge, position] : path) {
    const int vertex = edge[0] == edge[1] ? edge[0] : SplitEdge(edge, position);
    if (previous != 0) {
      // Splitting two sides of a triangle in turn joins the new vertices: 1 2 3, split on 1-2 at
      // 8, gives 8 2 3, whose split on 2-3 at 9 gives the edge 8-9.
      if (_store.TrianglesOfEdge(previous, vertex).empty()) return false;
      // An edge cut before keeps its first rank and direction. Ranks may have gaps; only their
      // order counts.
      _cuts.try_emplace(UndirectedKey(previous, vertex), Cut{{previous, vertex}, _nextRank++});
    }
    previous = vertex;
  }
  return true;
}

bool MeshCutter::CrossesNonManifoldEdge() const {
  std::vector<int> cutCount(_copy->GetMaxVertexNumber() + 1);
  for (const auto& [key, cut] : _cuts) {
    for (const int vertex : cut.edge) ++cutCount[vertex];
  }
  return std::ranges::any_of(_store.NonManifoldEdges(), [&](const MeshEdge& edge) {
    // A single cut edge at a vertex is a cut that ends there, which does not count as crossing.
    return cutCount[edge[0]] > 1 || cutCount[edge[1]] > 1;
  });
}

std::vector<MeshCutter::Cut> MeshCutter::Commit() {
  std::vector<int> vertices = _ownVertices;
  while (static_cast<int>(vertices.size()) < _copy->GetMaxVertexNumber()) {
    // New vertices follow in the order of the copy, so entry n - 1 holds the mesh's number for
    // copy vertex n.
    vertices.push_back(_mesh.AddVertex(Position(static_cast<int>(vertices.size()) + 1)));
  }
  TriangleStore& target = _mesh.Store();
  for (const int triangle : _store.Triangles()) {
    TriangleCorners corners = _store.Corners(triangle);
    for (int& corner : corners) corner = vertices[corner - 1];
    if (triangle > static_cast<int>(_ownTriangles.size())) {
      target.AddTriangle(corners);
    } else if (corners != target.Corners(_ownTriangles[triangle - 1])) {
      target.SetTriangle(_ownTriangles[triangle - 1], corners);
    }
  }

  std::vector<Cut> cuts;
  for (const auto& [key, cut] : _cuts) {
    cuts.push_back({{vertices[cut.edge[0] - 1], vertices[cut.edge[1] - 1]}, cut.rank});
  }
  // `_cuts` is keyed by edge, so the rank has to restore the order of cutting.
  std::ranges::stable_sort(cuts, {}, &Cut::rank);
  return cuts;
}

}  // namespace vkm
