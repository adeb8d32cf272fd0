#include "VKMCldOctreeOper.h"
#include "VKMCldPrimDetectOctreeOper.h"
#include "benchmarks/support/Targets.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

constexpr double kSpacing = 0.25;
constexpr double kLeafSize = 0.5;

/// A noisy tube of about `count` points, which grows in both directions at one spacing.
VKMCldBody* Tube(VKMGeoFactory* factory, long count) {
  const int side = static_cast<int>(std::sqrt(count));
  const double length = side * kSpacing;
  std::vector<VKMMathPoint> points = TubeMesh(length / VKM2PI, length, side, side - 1).points;
  Random random;
  for (VKMMathPoint& point : points) point += random.Vector(0.01);
  return MakeCloudBody(factory, Moved(points), Precision::Float);
}

void BuildOctree(benchmark::State& state) {
  const ScopedFactory factory;
  VKMCldBody* body = Tube(factory, state.range(0));
  VKMCldOctreeOper builder;
  // The first build after the body is made faults in fresh pages, several milliseconds at the large
  // size and more on a busy machine. It would weigh half in the large size's two iterations and a
  // fortieth in the small size's, so both sides time later builds only.
  builder.BuildOctree(body, kLeafSize);
  for (auto _ : state) builder.BuildOctree(body, kLeafSize);
}

void DetectCylinder(benchmark::State& state) {
  const ScopedFactory factory;
  VKMCldBody* body = Tube(factory, state.range(0));
  VKMCldOctreeOper builder;
  builder.BuildOctree(body, kLeafSize);
  builder.AttachOctree(body);
  VKMCldPrimDetectOctreeOper detector;
  detector.Init(body);
  detector.SetDistError(0.05);
  detector.SetSeed(body->GetPointCount() / 2);
  for (auto _ : state) {
    if (!detector.BestCylinder() ||
        detector.GetPrimitiveIdx().Size() < 0.99 * body->GetPointCount()) {
      state.SkipWithError("the tube is not found");
    }
  }
}

const GrowthTarget kOctree("seeded/octree, 16x points", BuildOctree, 62'500, 1'000'000, 32);
const GrowthTarget kDetection("seeded/cylinder, 16x points", DetectCylinder, 62'500, 1'000'000, 32);

}  // namespace
}  // namespace vkm::bench
