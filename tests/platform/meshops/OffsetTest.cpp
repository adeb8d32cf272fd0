#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/VKMTolerance.h"
#include "platform/meshops/offset/VKMPolyMeshOffset.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

TEST(MeshOffset, GivesALevelOneVoxelSizeInEveryPose) {
  // With the offset on both ends, level 12 cuts the longest side of the part into 256 voxels. The
  // cube and the square plate spread alike along two or three axes, so that their principal axes
  // alone do not fix a box.
  constexpr double kOffset = 0.5;
  const struct {
    const char* name;
    IndexedMesh mesh;
    double longestSide;
  } cases[] = {
      {"rod", CylinderMesh(1, 20, 16, 4), 20},
      {"cube", Moved(BoxMesh({0, 0, 0}, {4, 4, 4}, 2), kSkewMotion), 4},
      {"square plate", Moved(BoxMesh({0, 0, 0}, {6, 6, 0.5}, 3), kSkewMotion), 6},
  };
  for (const auto& c : cases) {
    const double level12Voxel = (c.longestSide + 2 * kOffset) / 256;
    for (const MeshVariant& copy : InvarianceTableAndFar(c.mesh)) {
      SCOPED_TRACE(std::string(c.name) + ", " + copy.name);
      const auto input = MakePolyMesh(copy.mesh);
      const auto output = MakePolyMesh();
      const auto byLevel = VKMCreateVKMPolyMeshOffset(nullptr, VKMTolerance(), *input, *output,
                                                      kOffset * copy.scale, 12);
      double voxel = 0;
      ASSERT_EQ(byLevel->GetVoxelSize(voxel), S_OK);
      EXPECT_NEAR(voxel / copy.scale, level12Voxel, 1e-9 * level12Voxel);
      // A little finer than level 12 needs level 13.
      const auto bySize = VKMCreateVKMPolyMeshOffset(nullptr, VKMTolerance(), *input, *output,
                                                     kOffset * copy.scale, 0.99 * voxel);
      int level = 0;
      ASSERT_EQ(bySize->GetLevel(level), S_OK);
      EXPECT_EQ(level, 13);
    }
  }
}

TEST(MeshOffset, SizesItsLevelsByTheFiniteVertices) {
  IndexedMesh rod = Moved(CylinderMesh(1, 20, 16, 4), kSkewMotion);
  rod.points.push_back({NAN, 0, 0});  // a vertex that no triangle uses
  const auto input = MakePolyMesh(rod);
  const auto output = MakePolyMesh();
  double voxel = 0;
  ASSERT_EQ(VKMCreateVKMPolyMeshOffset(nullptr, VKMTolerance(), *input, *output, 0.5, 12)
                ->GetVoxelSize(voxel),
            S_OK);
  EXPECT_NEAR(voxel, 21.0 / 256, 1e-9);
}

}  // namespace
}  // namespace vkm::test
