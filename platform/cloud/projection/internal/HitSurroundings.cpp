#include "platform/cloud/projection/internal/HitSurroundings.h"

#include <algorithm>
#include <limits>

#include "platform/cloud/PointPrecision.h"
#include "platform/poly/MeshNormals.h"

namespace vkm {
namespace {

constexpr std::size_t kUsualTriangleCount = 8;
/// How many rings of triangles of zero area a hit looks through for a normal.
constexpr int kMostRingsOfZeroArea = 4;

/// Bound how far storing a point moves it, relative to its largest coordinate: as floats, and as
/// doubles with the rounding of the normal that the corners give.
constexpr double kFloatRounding = 2.0 * std::numeric_limits<float>::epsilon();
constexpr double kDoubleRounding = 64.0 * std::numeric_limits<double>::epsilon();

/// Corners held in floats, or that floats hold exactly in a mesh of unknown precision, may have
/// been rounded to them; doubles moved them by far less, and a far part would otherwise see a wide
/// band over its borders.
double StorageRounding(bool holdsDoubles, const VKMMathPoint& a, const VKMMathPoint& b,
                       const VKMMathPoint& c) {
  if (holdsDoubles) return kDoubleRounding;
  return IsHeldByFloats(a) && IsHeldByFloats(b) && IsHeldByFloats(c) ? kFloatRounding
                                                                     : kDoubleRounding;
}

}  // namespace

HitSurroundings::HitSurroundings(const VKMCloudProjection::Hit& hit, const Index& index)
    : _mesh(*hit.target), _index(index), _point(hit.point) {
  const bool isVertex = hit.kind == VKMCloudProjection::kVertex;
  const std::array<int, 3> corners = _mesh.GetTriangleCorners(hit.element);
  _ends = {corners[hit.index], corners[isVertex ? hit.index : NextCorner(hit.index)]};
  _triangles.reserve(kUsualTriangleCount);
  Take(hit.element);
  TakeNeighbours();
  if (!isVertex && _triangles.size() > 1) return;

  // Neighbours do not lead across a non-manifold edge or vertex, but the tree finds all there.
  for (const int number : index.tree.InBox(_point, _point)) {
    if (number - index.base <= index.capacity) Take(number - index.base);
  }
  TakeNeighbours();
}

VKMMathVector HitSurroundings::Normal() const {
  VKMMathVector sum;
  double totalWeight = 0.0;
  for (const Triangle& triangle : _triangles) {
    const VKMMathVector normal = _mesh.GetTriangleNormal(triangle.number);
    if (normal.IsZero() || !normal.IsFinite()) continue;
    const double weight = _ends[0] == _ends[1] ? AngleAtVertex(triangle) : 1.0;
    sum += weight * normal;
    totalWeight += weight;
  }
  return totalWeight > 0.0 ? DirectionOf(sum, totalWeight) : BorrowedNormal();
}

// Scans keep triangles of zero area, along an edge or sticking out of a border. A hit on those
// alone takes the mean normal of the nearest ring of triangles beyond them that have one.
VKMMathVector HitSurroundings::BorrowedNormal() const {
  std::vector<int> ring, seen;
  for (const Triangle& triangle : _triangles) {
    ring.push_back(triangle.number);
    seen.push_back(triangle.number);
  }
  for (int step = 0; step < kMostRingsOfZeroArea && !ring.empty(); ++step) {
    std::vector<int> next;
    VKMMathVector sum;
    double count = 0.0;
    for (const int triangle : ring) {
      for (const int neighbour : TrianglesAcrossSides(triangle)) {
        if (std::ranges::find(seen, neighbour) != seen.end()) continue;
        seen.push_back(neighbour);
        if (!_mesh.IsTriangleUsable(neighbour)) continue;
        const VKMMathVector normal = _mesh.GetTriangleNormal(neighbour);
        if (normal.IsZero() || !normal.IsFinite()) {
          next.push_back(neighbour);
        } else {
          sum += normal;
          count += 1.0;
        }
      }
    }
    if (count > 0.0) return DirectionOf(sum, count);
    ring = std::move(next);
  }
  return {};
}

// Where a side is shared by more than two triangles, the mesh links none of them across it; the
// tree finds them all.
std::vector<int> HitSurroundings::TrianglesAcrossSides(int triangle) const {
  std::vector<int> across;
  for (const int neighbour : _mesh.GetTriangleNeighbours(triangle)) {
    if (neighbour >= 1 && neighbour <= _mesh.GetTriangleCount()) across.push_back(neighbour);
  }
  const auto points = _mesh.GetTrianglePoints(triangle);
  if (!points) return across;
  const std::array<int, 3> corners = _mesh.GetTriangleCorners(triangle);
  const VKMMathPoint low = ComponentMin((*points)[0], ComponentMin((*points)[1], (*points)[2]));
  const VKMMathPoint high = ComponentMax((*points)[0], ComponentMax((*points)[1], (*points)[2]));
  for (const int number : _index.tree.InBox(low, high)) {
    const int other = number - _index.base;
    if (other < 1 || other > _index.capacity || other == triangle ||
        std::ranges::find(across, other) != across.end()) {
      continue;
    }
    const std::array<int, 3> otherCorners = _mesh.GetTriangleCorners(other);
    const auto shared = std::ranges::count_if(
        corners, [&](int vertex) { return CornerOf(otherCorners, vertex) >= 0; });
    if (shared >= 2) across.push_back(other);
  }
  return across;
}

bool HitSurroundings::Overhangs(const VKMMathPoint& query) const {
  return IsOnBorder() && std::ranges::none_of(_triangles, [&](const Triangle& triangle) {
           return triangle.isUsable && IsStraightAbove(triangle.number, query);
         });
}

void HitSurroundings::Take(int triangle) {
  if (triangle < 1 || triangle > _mesh.GetTriangleCount()) return;
  if (std::ranges::find(_triangles, triangle, &Triangle::number) != _triangles.end()) return;
  const std::array<int, 3> corners = _mesh.GetTriangleCorners(triangle);
  if (CornerOf(corners, _ends[0]) < 0 || CornerOf(corners, _ends[1]) < 0) return;
  _triangles.push_back(
      {triangle, corners, _mesh.GetTriangleNeighbours(triangle), _mesh.IsTriangleUsable(triangle)});
}

void HitSurroundings::TakeNeighbours() {
  while (_visitedCount < _triangles.size()) {
    const Triangle triangle = _triangles[_visitedCount++];
    for (int side = 0; side < 3; ++side) {
      if (SideHoldsHit(triangle, side)) Take(triangle.neighbours[side]);
    }
  }
}

bool HitSurroundings::SideHoldsHit(const Triangle& triangle, int side) const {
  return std::ranges::all_of(_ends, [&](int vertex) {
    return vertex == triangle.corners[side] || vertex == triangle.corners[NextCorner(side)];
  });
}

bool HitSurroundings::IsOnBorder() const {
  // A triangle that repeats a vertex has no neighbours, yet it opens no hole in those around it.
  bool hasProperTriangle = false;
  for (const Triangle& triangle : _triangles) {
    if (!triangle.isUsable || RepeatsVertex(triangle.corners)) continue;
    hasProperTriangle = true;
    for (int side = 0; side < 3; ++side) {
      if (!SideHoldsHit(triangle, side)) continue;
      const auto across =
          std::ranges::find(_triangles, triangle.neighbours[side], &Triangle::number);
      if (across == _triangles.end() || !across->isUsable) return true;
    }
  }
  return !hasProperTriangle;
}

bool HitSurroundings::IsStraightAbove(int triangle, const VKMMathPoint& query) const {
  const auto points = _mesh.GetTrianglePoints(triangle);
  if (!points) return false;
  const auto& [a, b, c] = *points;
  const VKMMathVector offset = query - _point;
  const VKMMathVector sideways = offset.Across(_mesh.GetTriangleNormal(triangle));

  // Rounding the corners also tilts the normal, which counts for more the higher the point is.
  const double size = std::max({a.DistanceTo(b), b.DistanceTo(c), c.DistanceTo(a)});
  const double leverage = size > 0.0 ? 1.0 + (offset - sideways).Norm() / size : 1.0;
  return sideways.Norm() <=
         StorageRounding(_mesh.HoldsDoubles(), a, b, c) * Simplex(a, b, c).Magnitude() * leverage;
}

double HitSurroundings::AngleAtVertex(const Triangle& triangle) const {
  const auto points = _mesh.GetTrianglePoints(triangle.number);
  return points ? AngleAtCorner(*points, CornerOf(triangle.corners, _ends[0])) : 0.0;
}

}  // namespace vkm
