#include <gtest/gtest.h>

#include "platform/math/VKMTolerance.h"
#include "platform/meshops/offset/VKMPolyMeshOffset.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {
namespace {

TEST(MeshOffset, GivesALevelOneVoxelSizeInEveryPose) {
  // A rod 20 long and 2 wide: with the offset of 0.5 on both ends its longest side is 21.
  const IndexedMesh rod = CylinderMesh(1, 20, 16, 4);
  constexpr double kOffset = 0.5;
  constexpr double kLevel12Voxel = 21.0 / 256;
  for (const MeshVariant& copy : InvarianceTableAndFar(rod)) {
    SCOPED_TRACE(copy.name);
    const auto input = MakePolyMesh(copy.mesh);
    const auto output = MakePolyMesh();
    const auto byLevel = VKMCreateVKMPolyMeshOffset(nullptr, VKMTolerance(), *input, *output,
                                                    kOffset * copy.scale, 12);
    double voxel = 0;
    ASSERT_EQ(byLevel->GetVoxelSize(voxel), S_OK);
    EXPECT_NEAR(voxel / copy.scale, kLevel12Voxel, 1e-9 * kLevel12Voxel);
    // A little finer than level 12 needs level 13.
    const auto bySize = VKMCreateVKMPolyMeshOffset(nullptr, VKMTolerance(), *input, *output,
                                                   kOffset * copy.scale, 0.99 * voxel);
    int level = 0;
    ASSERT_EQ(bySize->GetLevel(level), S_OK);
    EXPECT_EQ(level, 13);
  }
}

}  // namespace
}  // namespace vkm::test
