// What the projection operator and the distance analysis add to the bare engine.

#include <vector>

#include "VKMCldTopDistAnalysisOper.h"
#include "benchmarks/support/ProjectionWorkload.h"
#include "benchmarks/support/Targets.h"
#include "platform/model/ScopedGeometry.h"
#include "tests/support/CloudShapes.h"
#include "toolbox/mesh/VKMCldPolygonMeshAdapter.h"

namespace vkm::bench {
namespace {

/// The mesh stays in the cache, so that overheads weigh most. Loading is not timed.
struct Workload {
  static constexpr int kTriangleCount = 70'000;

  // Members are initialized in the order declared: the queries and the mesh read `arrays`, and the
  // mesh is made in `factory`, which, being first, is also destroyed last.
  ScopedFactory factory;
  IndexedMesh arrays = CurvedMesh(kTriangleCount);
  std::vector<VKMMathPoint> queries = QueriesNear(arrays);
  VKMCldPolygon* mesh = test::MakeMesh(factory, arrays);
};

// The common baseline of both ratios. One iteration takes the whole query set, as one Compute() of
// the analysis does, so the times compare pass for pass.
void BareEngine(benchmark::State& state) {
  const Workload work;
  VKMCldPrjTargetHandle handle(*work.mesh);
  VKMCloudProjection::T_Mesh* const targets[] = {&handle};
  VKMCloudProjection engine;
  engine.LoadTargets(targets);
  VKMMathPoint foot;
  for (auto _ : state) {
    for (const VKMMathPoint& query : work.queries) {
      engine.Run(query);
      benchmark::DoNotOptimize(engine.GetResult(foot));
    }
  }
}

void Operator(benchmark::State& state) {
  const Workload work;
  VKMCldProjectionOper projector;
  projector.LoadTargets({work.mesh}, true);
  VKMMathPoint foot;
  for (auto _ : state) {
    for (const VKMMathPoint& query : work.queries) {
      projector.Run(query);
      benchmark::DoNotOptimize(projector.GetResult(foot, VKMCldProjectionOper::kOnMesh));
    }
  }
}

void Analysis(benchmark::State& state) {
  const Workload work;
  VKMCldProjectionOper projector;
  projector.LoadTargets({work.mesh}, true);
  VKMCldTopDistAnalysisOper analysis;
  analysis.SetListSources({test::MakeCloudBody(work.factory, work.queries)});
  analysis.SetProjectionOperator(&projector);
  VKMCldDistAnalysisRes statistics;
  for (auto _ : state) {
    analysis.Compute();
    // The result is removed after each Compute(), so that results do not pile up in the factory
    // from one iteration to the next. The removal runs inside the timed loop and counts towards
    // the analysis.
    work.factory->Remove(analysis.GetResult(statistics), VKMRemoval::WithDependencies);
  }
}

// Both ratios are to BareEngine: where it takes 100 ms a pass, 1.15 stands for 115 ms and 1.5 for
// 150 ms.
const RatioTarget kOperator("projection/operator vs engine", Operator, BareEngine, 1.15);
const RatioTarget kAnalysis("projection/distance analysis vs engine", Analysis, BareEngine, 1.5);

}  // namespace
}  // namespace vkm::bench
