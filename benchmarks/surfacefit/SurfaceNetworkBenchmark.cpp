#include <cstdlib>
#include <vector>

#include "VKMBvqSurfaceNetworkAlgo.h"
#include "benchmarks/support/Targets.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/VKMVertex.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/NetworkShapes.h"

namespace vkm::bench {
namespace {

/// Fits the four quads of a sphere on a closed mesh that `state.range(0)` subdivides, each level
/// with four times the points. Every fit takes in the whole scan before it thins it, so the time
/// may grow as the scan, and no faster.
void FitQuads(benchmark::State& state) {
  const auto subdivisions = static_cast<int>(state.range(0));
  const IndexedMesh sphere = test::IcosphereMesh(test::kNetworkRadius, subdivisions);
  for (auto _ : state) {
    state.PauseTiming();
    const ScopedFactory factory;
    VKMBvqSurfaceNetworkAlgo network(factory);
    for (const test::NetworkLoop& loop :
         test::MakeQuadLoops(factory, {-0.4, 0, 0.4}, VKMMathTransformation())) {
      network.AddMesh(loop.cells, loop.orientations);
    }
    VKMListPtrVKMCell edges;
    VKMListPtrVKMVertex nodes;
    network.DecodeTopo(edges, nodes);
    VKMRawColldouble normals;
    for (const VKMVertex* node : nodes) {
      const VKMMathVector normal = node->GetPosition().AsVector().Normalized();
      for (int axis = 0; axis < 3; ++axis) normals.Append(normal[axis]);
    }
    network.SetNodeNormal(normals);
    network.SetConstraint(VKMListPtrVKMCell(std::vector<VKMCell*>(edges.Size())),
                          VKMRawCollint(std::vector<int>(edges.Size())), {});
    network.SetPolygon(test::MakeMesh(factory, sphere));
    network.SetParameters(0.05, 0.01, 0.5, 2, 1, 0, 6, 64, 6, 8, 1, 0);
    state.ResumeTiming();

    for (int loop = 1; loop <= 4; ++loop) {
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      double largest = 0, mean = 0, deviation = 0;
      int count = 0;
      float* distances = nullptr;
      float* points = nullptr;
      float* projections = nullptr;
      const int status = network.BuildMesh(loop, body, face, largest, mean, deviation, count,
                                           distances, points, projections);
      for (float* array : {distances, points, projections}) std::free(array);
      if (status != 0) state.SkipWithError("a quad is not fitted");
    }
  }
}

const GrowthTarget kQuads("surface network/4 quads on 16x the scan points", FitQuads, 4, 6, 16.0);

}  // namespace
}  // namespace vkm::bench
