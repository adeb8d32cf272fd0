/*
 * Times four cloud services on square grids of 62,500 and 1,000,000 points and judges the growth.
 * Each function derives its grid from the benchmark's size through SideOf. What a service makes or
 * allocates in a round is released before the next one, so rounds do not pile up.
 */
#include <cmath>
#include <optional>

#include "VKMCldScanServices.h"
#include "VKMCldSelectAlgo1.h"
#include "VKMCloudProjectPtOnCloud.h"
#include "VKMCloudSmartDuplicateOper.h"
#include "benchmarks/support/Targets.h"
#include "platform/model/ScopedGeometry.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"

namespace {

using namespace vkm::test;

/// The side, in unit cells, of the square grid that has the benchmark's number of points.
int SideOf(const benchmark::State& state) {
  // A row has one point more than cells: 62,500 points make 250 rows, so the side is 249.
  return static_cast<int>(std::sqrt(state.range(0))) - 1;
}

void DuplicateHalf(benchmark::State& state) {
  const vkm::ScopedFactory factory;
  VKMCldBody* const body = MakeMeshBody(factory, GridMesh(SideOf(state), SideOf(state)));
  for (int number = 1; number <= state.range(0) / 2; ++number) body->SetStatusByNumber(number, 1);
  for (auto _ : state) {
    VKMCloudSmartDuplicateOper duplication(body, 1);
    duplication.Run();
    // The input body serves all rounds, so each copy is removed again; the removal is timed too.
    factory->Remove(duplication.GetResult(), VKMRemoval::WithDependencies);
  }
}

/// The lasso grows with the cloud, as the border of a region does.
void Lasso(benchmark::State& state) {
  const int side = SideOf(state);
  std::vector<float> cloud = Flattened<float>(GridMesh(side, side).points);
  std::vector<VKMMathPoint> circle;
  // The circle touches the grid's borders and has as many points as the grid has cells on a side,
  // 249 or 999. Testing every point against every lasso edge would thus take about 64 times as
  // long at the large size, twice the limit.
  for (int i = 0; i < side; ++i) {
    const double angle = VKM2PI * i / side;
    circle.emplace_back(side * (1 + std::cos(angle)) / 2, side * (1 + std::sin(angle)) / 2, -1);
  }
  const std::vector<double> lasso = Flattened(circle);
  double direction[] = {0, 0, 2};
  for (auto _ : state) {
    int count = 0;
    int* indices = nullptr;
    VKMCldSelectAlgo1(static_cast<int>(cloud.size() / 3), cloud.data(), side, lasso.data(),
                      direction)
        .Compute(count, indices);
    delete[] indices;
  }
}

/// Each run gets a new mesh, whose making and freeing are not timed.
void FreeEdges(benchmark::State& state) {
  const vkm::IndexedMesh grid = GridMesh(SideOf(state), SideOf(state));
  std::optional<vkm::ScopedFactory> factory;
  for (auto _ : state) {
    state.PauseTiming();
    // Emplacing destroys the previous factory before it makes the new one, which is why it happens
    // while the clock is stopped.
    VKMCldPolygon* const mesh = MakeMesh(factory.emplace(), grid);
    // Positions 1, 98, 195 and so on are switched off: 645 at the small size and 10,310 at the
    // large.
    for (int position = 1; position <= state.range(0); position += 97) {
      mesh->SetActiveAt(position, false);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(VKMCldScanServices::GetFreeEdges(mesh, 1));
  }
}

void ProjectOnCloud(benchmark::State& state) {
  constexpr int kPointsPerQuery = 10;
  const auto points = GridMesh(SideOf(state), SideOf(state)).points;
  const std::vector<float> cloud = Flattened<float>(points);
  const int count = static_cast<int>(points.size());
  const double up[] = {0, 0, 1};
  for (auto _ : state) {
    VKMCloudProjectPtOnCloud projection(cloud.data(), count, up, up, 1.5);
    // The queries grow with the cloud, from 6,250 to 100,000, so a full scan for each would cost
    // 256 times as much, not 16.
    for (int i = 0; i < count; i += kPointsPerQuery) {
      projection.SetPointToBeProjected((points[i] + VKMMathVector(0.3, 0.4, 5)).ToArray().data());
      projection.Run();
    }
  }
}

using vkm::bench::GrowthTarget;
constexpr long kSmall = 62'500;
constexpr long kLarge = 1'000'000;
constexpr double kLimit = 32.0;

const GrowthTarget kDuplicate("cloud services/duplication 16x", DuplicateHalf, kSmall, kLarge,
                              kLimit);
const GrowthTarget kLasso("cloud services/lasso 16x", Lasso, kSmall, kLarge, kLimit);
const GrowthTarget kFreeEdges("cloud services/free edges 16x", FreeEdges, kSmall, kLarge, kLimit);
const GrowthTarget kOnCloud("cloud services/point on cloud 16x", ProjectOnCloud, kSmall, kLarge,
                            kLimit);

}  // namespace
