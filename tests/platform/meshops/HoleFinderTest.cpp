/*
 * Checks that the hole finder returns the borders of a mesh as closed loops of free edges,
 * numbered from 1.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/meshops/borders/VKMPolyGetHolesOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {
namespace {

TEST(HoleFinder, ReportsTheOuterBorderAndSplitsHolesThatTouch) {
  const auto mesh = MakePolyMesh(Without(GridMesh(5, 5), [](const VKMMathPoint& p) {
    return std::floor(p.x) == std::floor(p.y) && p.x > 1 && p.x < 4;
  }));
  VKMPolyGetHolesOper finder(*mesh);
  ASSERT_EQ(finder.Run(), S_OK);
  std::multiset<int> sizes;
  for (int hole = 1; hole <= finder.GetNbHoles(); ++hole) {
    const VKMRawCollint loop = finder.GetHole(hole);
    sizes.insert(loop.Size());
    for (int i = 1; i <= loop.Size(); ++i) {
      EXPECT_EQ(mesh->GetBarTriangles(loop[i], loop[i % loop.Size() + 1]).size(), 1U);
    }
  }
  // Cells (1, 1), (2, 2) and (3, 3) are gone and touch at corners: three loops of 4, and 4 x 5 =
  // 20 edges outside.
  EXPECT_EQ(sizes, std::multiset({4, 4, 4, 20}));
  EXPECT_TRUE(finder.GetHole(0).IsEmpty());
}

}  // namespace
}  // namespace vkm::test
