/*
 * Projects points onto a list of meshes, to the nearest place or along a direction, and reads back
 * the foot, the mesh, the triangle and the normal. Targets are loaded first; Run then stores one
 * result, which the getters read until the next Run. The targets are shared by reference, and
 * triangles can be taken out of the search and put back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VKMMshProjectionOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// Two parallel 4 by 4 grids, the floor at height 0 and the roof at 2. The null between them must
// be skipped without failing the load.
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
  // Height 1 is as far from the floor as from the roof.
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

  // Without this triangle the roof's nearest place is more than 1 away, so the floor wins.
  EXPECT_TRUE(oper->RemoveTriangle(roof, triangle));
  oper->Run(between);
  oper->GetInfos(nullptr, nullptr, &mesh, nullptr);
  EXPECT_EQ(mesh, floor);
  EXPECT_TRUE(oper->AddTriangle(roof, triangle));
  EXPECT_FALSE(oper->AddTriangle(roof, 0) || oper->AddTriangle(nullptr, triangle));

  // The point lies beside the grids, so its foot is on the floor's border, at (4, 1, 0).
  oper->Run(VKMMathPoint(9, 1, 0));
  EXPECT_EQ(oper->GetResult(foot), 1);
}

TEST_F(MeshProjection, HasNoNormalAfterAMiss) {
  oper->SetProjectionMode(1);
  oper->SetProjectionDirection(0.0, 0.0, 1.0);
  // Both grids lie below the query although the direction points up, so the direction stands for a
  // line, not a ray.
  ASSERT_TRUE(oper->Run(VKMMathPoint(1.2, 2.7, 5)));
  float values[3];
  oper->GetResult(values);
  EXPECT_TRUE(oper->GetNormal(values));
  EXPECT_EQ(values[2], 1);

  const float beside[] = {9, 9, 5};
  EXPECT_FALSE(oper->Run(beside));
  // A miss must also overwrite the normal left in the caller's array by the hit before.
  EXPECT_FALSE(oper->GetNormal(values));
  EXPECT_EQ(values[2], 0);
}

TEST_F(MeshProjection, DropsItsTargetsWhenGivenNone) {
  // One reference is the fixture's and the other the operator's; the failed load gives up the
  // latter.
  EXPECT_EQ(roof->GetRefCount(), 2);
  VKMListPtrVKMIPolySurface none{nullptr};
  EXPECT_FALSE(oper->LoadTargets(none, 1));
  EXPECT_EQ(roof->GetRefCount(), 1);
  EXPECT_FALSE(oper->Run(VKMMathPoint(1, 1, 1)));
}

/// Above a vertex of a ball the foot is that vertex, and the normal there is that of the ball,
/// whichever way the triangles around it are wound: each copy gives the same feet and the same
/// outward normals, as a closed ball of mixed winding is read outwards.
TEST(MeshProjectionCopies, GiveTheNormalOfTheSurfaceAtVerticesAndInsideTriangles) {
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  const IndexedMesh ball = Moved(IcosphereMesh(10, 2), kSkewMotion);
  std::vector<VKMMathPoint> queries;
  for (std::size_t vertex = 0; vertex < ball.points.size(); vertex += 3) {
    // Query i stands above vertex 3 * i, which the check of the feet relies on.
    queries.push_back(centre + 1.2 * (ball.points[vertex] - centre));
  }
  const std::size_t aboveVertices = queries.size();
  for (std::size_t triangle = 0; triangle < ball.triangles.size(); triangle += 7) {
    const auto [a, b, c] = ball.triangles[triangle];
    const VKMMathVector middle =
        (ball.points[a].AsVector() + ball.points[b].AsVector() + ball.points[c].AsVector()) / 3;
    // These queries start inside the ball, under the middle of a triangle, so the normal must
    // point outwards from either side of the surface.
    queries.push_back(centre + 0.9 * (VKMMathPoint(middle) - centre));
  }
  for (const MeshVariant& variant : InvarianceTable(ball)) {
    SCOPED_TRACE(variant.name);
    const VKMMathTransformation back = *variant.motion.Inverse();
    const std::unique_ptr<VKMMshProjectionOper> oper(VKMMshProjectionOper::CreateProjectionOper());
    const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(variant.mesh);
    VKMListPtrVKMIPolySurface surfaces{mesh};
    ASSERT_TRUE(oper->LoadTargets(surfaces, 1));
    for (std::size_t i = 0; i < queries.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(oper->Run(OnVariant(variant, queries[i])));
      VKMMathPoint foot;
      VKMMathVector normal;
      oper->GetResult(foot);
      ASSERT_TRUE(oper->GetNormal(normal));
      foot = back * foot;
      // The way back undoes the scale of the copy too, which changes the normal's length.
      normal = (back * normal).Normalized();
      const VKMMathVector radial = (foot - centre).Normalized();
      if (i < aboveVertices) {
        EXPECT_LT(foot.DistanceTo(ball.points[3 * i]), 1e-9);
      }
      EXPECT_GT(Dot(normal, radial), 0.99);
    }
  }
}

}  // namespace
}  // namespace vkm::test
