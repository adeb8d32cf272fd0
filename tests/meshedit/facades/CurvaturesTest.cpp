#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "VKMMshCSMCurvatures.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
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

// The walls round a face of a block stand square on it: they are no part of the face's patch in
// any copy, however rounding tips them. Far from the origin, rounding tips the walls of the smaller
// block, cut into triangles of side 0.0025, by some 1e-7 radians.
TEST(MeshCurvatures, OfAFaceBetweenSquareWallsAreZeroOnEveryCopy) {
  for (const double side : {4.0, 0.01}) {
    SCOPED_TRACE(side);
    const IndexedMesh block = Moved(BoxMesh({0, 0, 0}, {side, side, side}, 4), kSkewMotion);
    const VKMMathPoint faceCentre = kSkewMotion * VKMMathPoint(side / 2, side / 2, side);
    for (const MeshVariant& variant : InvarianceTableAndFar(block)) {
      SCOPED_TRACE(variant.name);
      const double length = side * variant.scale;
      const std::unique_ptr<VKMMshCSMCurvatures> oper(VKMMshCSMCurvatures::NewOper());
      oper->SetMesh(MakePolyMesh(variant.mesh));
      const auto centre = std::ranges::find_if(variant.mesh.points, [&](const VKMMathPoint& point) {
        return point.DistanceTo(OnVariant(variant, faceCentre)) < 1e-6 * length;
      });
      ASSERT_NE(centre, variant.mesh.points.end());
      const int vertex = static_cast<int>(centre - variant.mesh.points.begin()) + 1;
      double first = 1;
      double second = 1;
      // Within 7/8 of the side the whole face and the walls' first two rows lie in reach.
      ASSERT_EQ(oper->GetCurvatures(vertex, 0.875 * length, first, second, nullptr, nullptr), 0);
      EXPECT_NEAR(first * length, 0, 1e-8);
      EXPECT_NEAR(second * length, 0, 1e-8);
    }
  }
}

}  // namespace
}  // namespace vkm::test
