/*
 * Times the split of a waved grid at two sizes, mesh making included, and judges how the time
 * grows.
 */
#include <cmath>

#include "VKMBvqIntersectOperator.h"
#include "benchmarks/support/Targets.h"
#include "platform/model/ScopedGeometry.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"

namespace vkm::bench {
namespace {

void SplitWaves(benchmark::State& state) {
  // A cell has two triangles: 62,500 gives 176 cells a side and 1,000,000 gives 707.
  const int side = static_cast<int>(std::sqrt(state.range(0) / 2));
  const IndexedMesh grid = test::GridMesh(side, side);
  // Point numbers start at 1, so element 0 is a filler and the value of point k stands at index k.
  std::vector<double> values{0};
  for (const VKMMathPoint& point : grid.points) {
    values.push_back(std::sin(point.x / 9) * std::cos(point.y / 7));
  }
  for (auto _ : state) {
    const ScopedFactory factory;
    VKMBvqIntersectOperator oper(test::MakeMesh(factory, grid));
    VKMCldBody* below = nullptr;
    VKMCldBody* above = nullptr;
    if (!oper.SetPoids(values.data()) || !oper.InitRun(0.3, 2, 1, 0) || !oper.Run() ||
        !oper.GetSplitResult(below, above)) {
      state.SkipWithError("the split failed");
    }
  }
}

const GrowthTarget kSplit("iso-value split/16x triangles", SplitWaves, 62'500, 1'000'000, 32.0);

}  // namespace
}  // namespace vkm::bench
