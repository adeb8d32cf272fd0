/*
 * Times cutting a tube mesh with one slanted plane. The cutter is built once from the mesh body;
 * each pass then runs the cut, restarts the reading of results and draws them until none is left.
 */
#include "VKMZqCloudPolygonCutOper.h"
#include "benchmarks/support/Targets.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

/// The section grows with the mesh, so that the chaining is timed too.
void PlaneCut(benchmark::State& state) {
  constexpr int kBands = 25;
  const ScopedFactory factory;
  // The bands stay at 25, so only the segments grow: 62'500 / 50 gives 1,250 of them.
  const int segments = static_cast<int>(state.range(0)) / (2 * kBands);
  VKMZqCloudPolygonCutOper cutter(
      MakeMeshBody(factory, Moved(TubeMesh(100, 50, segments, kBands), kSkewMotion)));
  // The plane goes through the same motion as the mesh, so it meets the tube as it would without
  // any motion.
  const VKMMathPlane plane = kSkewMotion * VKMMathPlane({0, 0, 25}, VKMMathVector(0.1, 0, 1));
  for (auto _ : state) {
    cutter.Run(&plane);
    cutter.InitGetResult();
    for (int count = 0; cutter.GetResult(count);) benchmark::DoNotOptimize(count);
  }
}

const GrowthTarget kPlaneCut("plane cut/16x triangles", PlaneCut, 62'500, 1'000'000, 32);

}  // namespace
}  // namespace vkm::bench
