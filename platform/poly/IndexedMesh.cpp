/*
 * Converts between a store that numbers its vertices from 1, possibly with invalid ones among
 * them, and plain arrays indexed from 0, and cuts such arrays down to the points in use.
 */
#include "platform/poly/IndexedMesh.h"

#include <algorithm>

#include "platform/poly/TriangleStore.h"

namespace vkm {

IndexedMesh ToIndexedMesh(const TriangleStore& store) {
  const VertexSource& vertices = store.Vertices();
  IndexedMesh mesh;
  mesh.points.reserve(vertices.ValidVertexCount());
  // Indexed by vertex number, with entry 0 unused. If 1, 3 and 4 are valid, they map to 0, 1 and
  // 2.
  std::vector<int> indexOf(vertices.MaxVertexNumber() + 1);
  for (int vertex = 1; vertex < std::ssize(indexOf); ++vertex) {
    if (!vertices.IsVertexValid(vertex)) continue;
    indexOf[vertex] = static_cast<int>(mesh.points.size());
    mesh.points.push_back(vertices.VertexPosition(vertex));
  }
  mesh.triangles.reserve(store.ValidTriangleCount());
  for (const int triangle : store.Triangles()) {
    const auto [a, b, c] = store.Corners(triangle);
    // The corners must be valid vertices, since the entry of an invalid one stays 0, which is also
    // a real index.
    mesh.triangles.push_back({indexOf[a], indexOf[b], indexOf[c]});
  }
  return mesh;
}

bool AppendIndexedMesh(TriangleStore& store, const IndexedMesh& mesh) {
  // All indices are checked before the first change, so a refusal leaves the store as it was.
  for (const std::array<int, 3>& triangle : mesh.triangles) {
    const auto [low, high] = std::ranges::minmax(triangle);
    if (low < 0 || high >= std::ssize(mesh.points)) return false;
  }
  // Must be read before the points are appended. After a highest number of 10, the triangle {0, 2,
  // 1} becomes {11, 13, 12}.
  const int first = store.Vertices().MaxVertexNumber() + 1;
  for (const VKMMathPoint& point : mesh.points) store.Vertices().AppendVertex(point);
  store.Reserve(store.MaxTriangleNumber() + static_cast<int>(mesh.triangles.size()));
  for (const auto& [a, b, c] : mesh.triangles) store.AddTriangle({first + a, first + b, first + c});
  return true;
}

IndexedMesh OnUsedPoints(std::span<const VKMMathPoint> points,
                         std::vector<std::array<int, 3>> triangles) {
  // Sorting, unlike a table over all points, keeps many small parts of one large mesh cheap.
  std::vector<int> used;
  used.reserve(3 * triangles.size());
  for (const std::array<int, 3>& triangle : triangles) {
    used.insert(used.end(), triangle.begin(), triangle.end());
  }
  std::ranges::sort(used);
  used.erase(std::unique(used.begin(), used.end()), used.end());

  IndexedMesh mesh{.points = {}, .triangles = std::move(triangles)};
  // Every index must lie within `points`.
  for (const int index : used) mesh.points.push_back(points[index]);
  for (std::array<int, 3>& triangle : mesh.triangles) {
    for (int& index : triangle) {
      // The new index is the position among the sorted used ones. Triangles {7, 2, 9} and {9, 2,
      // 4} use 2, 4, 7, 9 and become {2, 0, 3} and {3, 0, 1}.
      index = static_cast<int>(std::ranges::lower_bound(used, index) - used.begin());
    }
  }
  return mesh;
}

}  // namespace vkm
