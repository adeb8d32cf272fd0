#include <gtest/gtest.h>

#include <memory>

#include "VKMMshCSMCurvatures.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

TEST(MeshCurvatures, OfTheCylinderLoadedLast) {
  const std::unique_ptr<VKMMshCSMCurvatures> oper(VKMMshCSMCurvatures::NewOper());
  double first = 1;
  double second = 1;
  double across[3] = {7, 7, 7};
  double along[3];
  EXPECT_EQ(oper->GetCurvatures(1, 1, first, second, across, along), 1);
  EXPECT_TRUE(first == 0 && second == 0 && across[0] == 7);

  const auto grid = MakePolyMesh(GridMesh(3, 3));
  oper->SetMesh(grid);
  oper->SetMesh(MakePolyMesh(Moved(TubeMesh(5, 8, 80, 20), kSkewMotion)));
  oper->SetMesh(nullptr);
  EXPECT_EQ(grid->GetRefCount(), 1);
  ASSERT_EQ(oper->GetCurvatures(830, 1.2, first, second, across, along), 0);
  EXPECT_NEAR(first, 0.2, 0.01);
  EXPECT_NEAR(second, 0, 0.002);
  EXPECT_TRUE(VKMMathVector(along).IsParallel(kSkewMotion * VKMMathVector::Axis(2), 0.05));
}

}  // namespace
}  // namespace vkm::test
