/*
 * Times the partition of a mesh into regions at two sizes 16 times apart, on a noisy shaft and on
 * a wavy sheet. Each benchmark turns the triangle count into a grid, builds its shape and hands it
 * to one shared loop. The mesh is made once, before that loop, and each iteration runs a new
 * partition over it.
 */
#include <cmath>

#include "benchmarks/support/Targets.h"
#include "platform/meshops/regions/VKMPolyBuildPartitionOfMesh.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

void Partition(benchmark::State& state, const IndexedMesh& shape) {
  const auto mesh = MakePolyMesh(test::Moved(shape, test::kSkewMotion));
  for (auto _ : state) benchmark::DoNotOptimize(VKMPolyBuildPartitionOfMesh(mesh.Get()).Run());
}

// A grid of n by n cells has 2n² triangles, hence n = sqrt(count / 2): 31,250 gives 125 and
// 500,000 gives 500.
int CellsPerSide(const benchmark::State& state) {
  return static_cast<int>(std::sqrt(static_cast<double>(state.range(0)) / 2));
}

/// A scanned shaft with a tapered end.
void PartitionShaft(benchmark::State& state) {
  constexpr double kNoise = 0.001;
  const int cells = CellsPerSide(state);
  std::vector<VKMMathPoint2D> profile;
  for (int i = 0; i <= cells; ++i) {
    const double height = 60.0 * i / cells;
    // The two pieces meet without a step: at height 48 the radius is 34 - 24 = 10, and it shrinks
    // to 4 at height 60.
    profile.emplace_back(height < 48 ? 10 : 34 - height / 2, height);
  }
  IndexedMesh shaft = test::RevolvedMesh(profile, cells);
  test::Random random;
  for (VKMMathPoint& point : shaft.points) point += random.Vector(kNoise);
  Partition(state, shaft);
}

/// The worst case: every seed is tried and none gives a face.
void PartitionWaves(benchmark::State& state) {
  const int cells = CellsPerSide(state);
  const auto wave = [](double x, double y) { return std::sin(x / 2) * std::cos(y / 3); };
  Partition(state, test::HeightFieldMesh(cells, cells, 20, 20, wave));
}

const GrowthTarget kShaft("partition/shaft, 16x triangles", PartitionShaft, 31'250, 500'000, 32.0);
const GrowthTarget kWaves("partition/waves, 16x triangles", PartitionWaves, 31'250, 500'000, 32.0);

}  // namespace
}  // namespace vkm::bench
