#include "platform/meshops/boolean/VKMPolyMeshPartitionOper.h"

#include <algorithm>

#include "platform/math/BoxTree.h"

std::vector<std::array<int, 2>> VKMPolyMeshPartitionOper::FindPairs(
    const VKMIPolyMesh& first, const VKMIPolyMesh& second) const {
  // The smaller mesh has the larger triangles, as a rule, and only a query sees their true shape.
  const bool firstAsks = first.GetNbTriangles() < second.GetNbTriangles();
  const vkm::TriangleStore& asking = (firstAsks ? first : second).Store();
  const vkm::BoxTree& tree = (firstAsks ? second : first).Store().Tree();

  std::vector<std::array<int, 2>> pairs;
  for (const int triangle : asking.Triangles()) {
    const auto [a, b, c] = asking.CornerPositions(triangle);
    for (const int other : tree.NearSimplex({a, b, c})) {
      pairs.push_back(firstAsks ? std::array{triangle, other} : std::array{other, triangle});
    }
  }
  std::ranges::sort(pairs);
  return pairs;
}
