// The queries of the store that read coordinates: normals and the nearest location.

#include <cmath>

#include "platform/math/LargeArrays.h"
#include "platform/poly/MeshNormals.h"
#include "platform/poly/TriangleStore.h"
#include "platform/poly/internal/TriangleStoreCaches.h"

namespace vkm {
namespace {

/// Once a search-free run of edits has touched this fraction of the triangles, building the tree
/// anew is cheaper than following the rest.
constexpr double kTreeEditFraction = 0.25;
// Keeps small meshes from dropping their tree after a few edits. With 1000 valid triangles the
// limit is 64 + 250 = 314, so the 315th edit since the last search drops the tree.
constexpr int kTreeEditsAlwaysFollowed = 64;

}  // namespace

VKMMathVector TriangleStore::TriangleNormal(int triangle) const {
  const VKMMathVector normal = NormalOfCorners(CornerPositions(triangle));
  // The normal comes from the stored order, so a triangle read as (0, 2, 1) has it negated.
  // Testing for zero first spares a flag lookup that may take a pass over the mesh.
  return normal.IsZero() || OrientationFlag(triangle) ? normal : -normal;
}

VKMMathVector TriangleStore::EdgeNormal(int vertexA, int vertexB) const {
  VKMMathVector sum;
  for (const int triangle : TrianglesOfEdge(vertexA, vertexB)) sum += TriangleNormal(triangle);
  // The terms are unit normals, hence the magnitude of 1: two triangles folded flat onto each
  // other cancel to rounding and give zero, not a random direction.
  return DirectionOf(sum, 1.0);
}

VKMMathVector TriangleStore::VertexNormal(int vertex) const {
  VKMMathVector sum;
  double totalAngle = 0.0;
  // Summing in number order makes the result independent of the mesh's history.
  for (const int triangle : TrianglesAround(vertex)) {
    const VKMMathVector normal = TriangleNormal(triangle);
    // Skipped before its angle is added, since `totalAngle` must cover the summed normals alone:
    // it is the length the sum would have if they all agreed, and scales the cancellation test.
    if (normal.IsZero()) continue;
    const double angle =
        AngleAtCorner(CornerPositions(triangle), CornerOf(_corners[triangle], vertex));
    sum += angle * normal;
    totalAngle += angle;
  }
  return DirectionOf(sum, totalAngle);
}

const BoxTree& TriangleStore::Caches::GetTree() {
  // Reset even when the tree is at hand, so that only edits between two searches count towards
  // dropping it.
  treeEditsSinceSearch = 0;
  if (tree) return *tree;

  store._vertices.PositionsCached();
  std::vector<VKMMathPoint> points;
  ReserveLarge(points, store._vertices.MaxVertexNumber());
  points.resize(store._vertices.MaxVertexNumber());
  for (int index = 0; index < std::ssize(points); ++index) {
    points[index] = store._vertices.VertexPosition(index + 1);
  }
  std::vector<BoxTree::Element> elements;
  ReserveLarge(elements, store._validCount);
  for (const int triangle : store.Triangles()) {
    const auto [a, b, c] = store._corners[triangle];
    // Vertices count from 1 but the tree's points from 0: corners (1, 2, 3) become (0, 1, 2).
    // Elements keep their triangle numbers, so hits need no translation.
    elements.push_back({triangle, {a - 1, b - 1, c - 1}});
  }
  return tree.emplace(std::move(points), elements);
}

const BoxTree& TriangleStore::Tree() const { return _caches->GetTree(); }

void TriangleStore::UpdateTree(int triangle) {
  std::optional<BoxTree>& tree = _caches->tree;
  if (!tree) return;
  if (++_caches->treeEditsSinceSearch >
      kTreeEditsAlwaysFollowed + kTreeEditFraction * _validCount) {
    // Later edits then return at once, until the next search builds the tree from the current
    // triangles.
    tree.reset();
  } else if (IsValid(triangle)) {
    const auto [a, b, c] = CornerPositions(triangle);
    tree->Add(triangle, Simplex(a, b, c));
  } else {
    tree->Remove(triangle);
  }
}

void TriangleStore::VertexMoved(int vertex) {
  const bool isMeasured = _caches->AreMeasuresKept();
  // Leaves before `GetAdjacency`, which might otherwise be built for nothing.
  if (!_caches->tree && !isMeasured) return;
  _caches->GetAdjacency().ForEachCorner(vertex, [&](int triangle, int) {
    UpdateTree(triangle);
    if (isMeasured) _caches->Remeasure(triangle);
  });
}

void TriangleStore::AllVerticesMoved() {
  _caches->tree.reset();
  // Moves may go unheard from now on, until the sums are taken again at the next query.
  std::optional<Orientation>& orientation = _caches->orientation;
  // A common winding is read as stored wherever the vertices lie, so it survives; mixed pieces are
  // read by area and volume.
  if (orientation && orientation->HasPieces()) orientation.reset();
}

std::optional<MeshLocation> TriangleStore::NearestLocation(const VKMMathPoint& point,
                                                           double maxDistance) const {
  const auto isActive = [&](int triangle) { return IsActive(triangle); };
  // The tree also holds inactive triangles, so activity is tested during the search.
  const std::optional<ElementHit> hit = _caches->GetTree().Nearest(
      point, maxDistance == 0.0 ? BoxTree::kNoLimit : maxDistance, isActive);
  if (!hit) return std::nullopt;

  MeshLocation location{.point = hit->point,
                        .distance = std::sqrt(hit->squareDistance),
                        .triangle = hit->number,
                        .weights = hit->weights};
  const TriangleCorners& corners = _corners[hit->number];
  if (hit->part == SimplexPart::Corner) {
    location.kind = MeshLocation::Kind::Vertex;
    location.vertices = {corners[hit->index], 0};
  } else if (hit->part == SimplexPart::Edge) {
    location.kind = MeshLocation::Kind::Edge;
    // Edge i runs from corner i to the next, so index 2 joins corners 2 and 0.
    location.vertices = {corners[hit->index], corners[NextCorner(hit->index)]};
  }
  return location;
}

}  // namespace vkm
