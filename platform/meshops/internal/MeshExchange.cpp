/*
 * Turns a mesh into a plain list of points and index triples, and writes such a list back into a
 * mesh. Welding gives corners with the same coordinates one number, so that triangles which merely
 * touch in the mesh become neighbours. An operator can then work on the list alone, since it holds
 * copies of the coordinates, and put its result in place at the end.
 */
#include "platform/meshops/internal/MeshExchange.h"

#include "platform/base/VKMMap.h"
#include "platform/math/Simplex.h"
#include "platform/poly/MeshNormals.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace vkm {

std::optional<IndexedMesh> WeldedSurface(const VKMIPolyMesh& mesh) {
  OrderedSet<std::array<double, 3>> positions;
  IndexedMesh surface;
  for (const int triangle : mesh.GetTriangles()) {
    const auto [a, b, c] = mesh.Store().CornerPositions(triangle);
    if (!Simplex(a, b, c).IsFinite()) return std::nullopt;
    // Skipped before its corners are numbered, so a flat triangle leaves no unused point behind.
    if (NormalOfCorners({a, b, c}).IsZero()) continue;
    surface.triangles.push_back({positions.Number({a.x, a.y, a.z}),
                                 positions.Number({b.x, b.y, b.z}),
                                 positions.Number({c.x, c.y, c.z})});
  }
  surface.points = ToPoints(positions.AsVector());
  return surface;
}

void ReplaceContents(VKMIPolyMesh& mesh, const IndexedMesh& contents) {
  for (const int triangle : mesh.GetTriangles()) mesh.RemoveTriangle(triangle);
  for (const int vertex : mesh.GetVertices()) mesh.RemoveVertex(vertex);
  AppendIndexedMesh(mesh.Store(), contents);
}

bool IsFeasibleEdgeLength(const IndexedMesh& surface, double edgeLength) {
  constexpr double kMaxSquares = 5e7;  // each stands for a little over two triangles
  double area = 0.0;
  for (const auto& [a, b, c] : surface.triangles) {
    area += TriangleArea(surface.points[a], surface.points[b], surface.points[c]);
  }
  // An edge length of 0.01 allows an area below 5e7 * 0.0001 = 5000. A NaN length fails the
  // comparisons, and so does one whose square underflows to 0, even for an empty surface.
  return edgeLength > 0 && edgeLength < VKMMathInfinite && area < kMaxSquares * Square(edgeLength);
}

std::vector<std::array<double, 3>> ToCoordinates(std::span<const VKMMathPoint> points) {
  std::vector<std::array<double, 3>> coordinates;
  coordinates.reserve(points.size());
  for (const VKMMathPoint& point : points) coordinates.push_back({point.x, point.y, point.z});
  return coordinates;
}

std::vector<VKMMathPoint> ToPoints(std::span<const std::array<double, 3>> coordinates) {
  std::vector<VKMMathPoint> points;
  points.reserve(coordinates.size());
  for (const auto& [x, y, z] : coordinates) points.emplace_back(x, y, z);
  return points;
}

}  // namespace vkm
