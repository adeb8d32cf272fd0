/*
 * Times the conversion of a mesh body into polygon bodies and of those into VKM bodies. One
 * workload is a single torus, the other a stack of separate small patches, so growth with
 * triangles and growth with zones show apart. Both hand their mesh to one shared loop, which
 * builds the source body once, before timing.
 */
#include <cmath>

#include "VKMCldConverters.h"
#include "benchmarks/support/Targets.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

void Convert(benchmark::State& state, const IndexedMesh& mesh) {
  const ScopedFactory factory;
  VKMCldBody* cloud = MakeMeshBody(factory, Moved(mesh, kSkewMotion));
  for (auto _ : state) {
    // Made anew in each pass, so the converted bodies of different passes do not share a factory.
    const ScopedFactory destination;
    VKMListPtrVKMPolyBody bodies;
    if (!VKMCldConverters::ConvertCldToPolyBody(cloud, bodies, nullptr, false)) {
      state.SkipWithError("no body");
    }
    for (VKMPolyBody* body : bodies) {
      benchmark::DoNotOptimize(VKMCldConverters::ConvertPolyToVKMBody(destination, body, nullptr));
      body->Release();
    }
  }
}

void OneZone(benchmark::State& state) {
  // With two triangles to a cell, 62'500 gives 250 by 125 cells and so 62,500 triangles.
  const int segments = static_cast<int>(std::sqrt(state.range(0)));
  Convert(state, TorusMesh(100, 40, segments, segments / 2));
}

void ManyZones(benchmark::State& state) {
  const IndexedMesh patch = GridMesh(5, 5);
  const int count = static_cast<int>(state.range(0) / patch.triangles.size());
  IndexedMesh mesh;
  // A step of one unit in z keeps the flat patches from touching, so they remain separate zones.
  for (int i = 0; i < count; ++i)
    mesh = Joined(std::move(mesh), Moved(patch, VKMMathVector(0, 0, i)));
  Convert(state, mesh);
}

const GrowthTarget kOneZone("conversion/16x triangles", OneZone, 62'500, 1'000'000, 32);
const GrowthTarget kManyZones("conversion/16x zones", ManyZones, 62'500, 1'000'000, 32);

}  // namespace
}  // namespace vkm::bench
