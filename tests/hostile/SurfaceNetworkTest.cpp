/*
 * Fits one face to a square loop, first with the row's mesh set and then with only its points. The
 * calls build on each other: the loop is added, its topology decoded, then normals, constraints
 * and parameters are set, and BuildMesh comes last. Setup must succeed for any row, while
 * BuildMesh may refuse.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "VKMBvqSurfaceNetworkAlgo.h"
#include "platform/topology/Builders.h"
#include "tests/hostile/HostileInputs.h"

namespace vkm::test {
namespace {

// A square loop of the row's size, fitted to the row's mesh and then to its points.
TEST(Hostile, SurfaceNetwork) {
  ForEachHostileInput([](HostileInput& in) {
    VKMVertex* corners[4];
    for (int k = 0; k < 4; ++k) {
      // The comparisons act as 0 or 1, so k = 0 to 3 gives (0, 0), (size, 0), (size, size) and (0,
      // size), in order round the square.
      corners[k] = BuildVertex(*in.factory,
                               VKMMathPoint((k == 1 || k == 2) * in.size, (k >= 2) * in.size, 0));
    }
    VKMListPtrVKMCell loop;
    for (int k = 0; k < 4; ++k) loop.Append(BuildStraightEdge(*corners[k], *corners[(k + 1) % 4]));

    for (const bool usesMesh : {true, false}) {
      VKMBvqSurfaceNetworkAlgo network(in.factory);
      network.SetPolygon(usesMesh ? in.mesh : nullptr);
      float* cloud = nullptr;
      if (in.Floats()) {
        // Each pass makes its own malloc copy, so the two networks never share a buffer. A row
        // without floats passes null instead.
        cloud = static_cast<float*>(std::malloc(in.floats.size() * sizeof(float)));
        std::memcpy(cloud, in.Floats(), in.floats.size() * sizeof(float));
      }
      network.SetCloudOfPoints(cloud, in.Count());
      network.AddMesh(loop, {1, 1, 1, 1});
      VKMListPtrVKMCell edges;
      VKMListPtrVKMVertex nodes;
      ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
      // Twelve numbers make four normals, each (0, 0, 1), one for each corner of the flat loop.
      network.SetNodeNormal({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
      VKMListPtrVKMCell faces;
      // One null face for each of the four edges, matching the two lists of four zeros below.
      faces.Resize(4, nullptr);
      ASSERT_TRUE(network.SetConstraint(faces, {0, 0, 0, 0}, {0, 0, 0, 0}));
      network.SetParameters(in.size / 100, in.size / 1000, 0.5, in.size / 50, 1, 0, 6, 64, 6, 8, 1,
                            0);

      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      double largest = 0, mean = 0, deviation = 0;
      int count = 0;
      float* distances = nullptr;
      float* points = nullptr;
      float* projections = nullptr;
      if (network.BuildMesh(1, body, face, largest, mean, deviation, count, distances, points,
                            projections) == 0) {
        EXPECT_NE(face, nullptr);
        // One check covers all three figures, since an infinity or NaN in any of them makes the
        // sum not finite.
        EXPECT_TRUE(std::isfinite(largest + mean + deviation));
      }
      // Done on success and failure alike: arrays that were not filled are still null, which free
      // accepts.
      for (float* array : {distances, points, projections}) std::free(array);
    }
  });
}

}  // namespace
}  // namespace vkm::test
