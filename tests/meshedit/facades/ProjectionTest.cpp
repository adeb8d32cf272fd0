#include <gtest/gtest.h>

#include <memory>

#include "VKMMshProjectionOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {
namespace {

class MeshProjection : public testing::Test {
protected:
  const VKMRef<VKMIPolyMesh> floor = MakePolyMesh(GridMesh(4, 4));
  const VKMRef<VKMIPolyMesh> roof = MakePolyMesh(Moved(GridMesh(4, 4), VKMMathVector(0, 0, 2)));
  const std::unique_ptr<VKMMshProjectionOper> oper{VKMMshProjectionOper::CreateProjectionOper()};

  void SetUp() override {
    VKMListPtrVKMIPolySurface surfaces{floor, nullptr, roof};
    ASSERT_TRUE(oper->LoadTargets(surfaces, 1));
  }
};

TEST_F(MeshProjection, TellsWhatItHitsAndFollowsEdits) {
  const double between[] = {1.2, 2.7, 1};
  ASSERT_TRUE(oper->Run(between));
  VKMMathPoint foot;
  EXPECT_EQ(oper->GetResult(foot), 2);
  EXPECT_LT(foot.DistanceTo({1.2, 2.7, 2}), 1e-12) << "a tie goes to the last of the list";

  int triangle = 0;
  int type = 0;
  VKMIPolyMesh* mesh = nullptr;
  oper->GetInfos(nullptr, &triangle, &mesh, &type);
  EXPECT_EQ(mesh, roof);
  EXPECT_EQ(type, 4);

  EXPECT_TRUE(oper->RemoveTriangle(roof, triangle));
  oper->Run(between);
  oper->GetInfos(nullptr, nullptr, &mesh, nullptr);
  EXPECT_EQ(mesh, floor);
  EXPECT_TRUE(oper->AddTriangle(roof, triangle));
  EXPECT_FALSE(oper->AddTriangle(roof, 0) || oper->AddTriangle(nullptr, triangle));

  oper->Run(VKMMathPoint(9, 1, 0));
  EXPECT_EQ(oper->GetResult(foot), 1);
}

TEST_F(MeshProjection, HasNoNormalAfterAMiss) {
  oper->SetProjectionMode(1);
  oper->SetProjectionDirection(0.0, 0.0, 1.0);
  ASSERT_TRUE(oper->Run(VKMMathPoint(1.2, 2.7, 5)));
  float values[3];
  oper->GetResult(values);
  EXPECT_TRUE(oper->GetNormal(values));
  EXPECT_EQ(values[2], 1);

  const float beside[] = {9, 9, 5};
  EXPECT_FALSE(oper->Run(beside));
  EXPECT_FALSE(oper->GetNormal(values));
  EXPECT_EQ(values[2], 0);
}

TEST_F(MeshProjection, DropsItsTargetsWhenGivenNone) {
  EXPECT_EQ(roof->GetRefCount(), 2);
  VKMListPtrVKMIPolySurface none{nullptr};
  EXPECT_FALSE(oper->LoadTargets(none, 1));
  EXPECT_EQ(roof->GetRefCount(), 1);
  EXPECT_FALSE(oper->Run(VKMMathPoint(1, 1, 1)));
}

}  // namespace
}  // namespace vkm::test
