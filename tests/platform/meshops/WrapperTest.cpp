#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/meshops/remeshing/VKMPolyMeshWrapper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

IndexedMesh Wrapped(const IndexedMesh& mesh, double size) {
  const auto input = MakePolyMesh(mesh);
  const auto output = MakePolyMesh();
  VKMPolyMeshWrapper wrapper(input.Get(), *output, size);
  EXPECT_EQ(wrapper.Run(), S_OK);
  return ArraysOf(*output);
}

TEST(MeshWrapper, WrapsEveryCopyOfAPartAlike) {
  // A block with a ball standing out of one side: flat faces and round ones, not symmetric.
  const IndexedMesh part =
      Moved(Joined(BoxMesh({0, 0, 0}, {3, 2, 1.3}, 3),
                   Moved(SphereMesh(0.9, 24, 12), VKMMathVector(1.2, 0.9, 1.6))),
            kSkewMotion);
  // Copies that differ only in how the same triangles are written give the same wrap; moved,
  // turned and scaled ones, a wrap that rounding may have made otherwise.
  const std::set<std::string> written = {"half turned", "face 1 inward", "corners rotated",
                                         "points shuffled"};
  const IndexedMesh given = Wrapped(part, 0.3);
  const double volume = Volume(given);
  EXPECT_NEAR(volume, 3 * 2 * 1.3, 3);  // outwards, about the block and the cap of the ball
  for (const MeshVariant& copy : InvarianceTableAndFar(part)) {
    SCOPED_TRACE(copy.name);
    const IndexedMesh wrap = Wrapped(copy.mesh, 0.3 * copy.scale);
    EXPECT_EQ(FreeEdgeCount(wrap), 0);
    EXPECT_TRUE(IsConsistentlyWound(wrap));
    const double copyVolume = Volume(wrap) / std::pow(copy.scale, 3);
    if (written.contains(copy.name)) {
      EXPECT_EQ(wrap.triangles.size(), given.triangles.size());
      EXPECT_NEAR(copyVolume, volume, 1e-9 * volume);
    } else {
      EXPECT_NEAR(copyVolume, volume, 1e-3 * volume);
    }
  }
}

}  // namespace
}  // namespace vkm::test
