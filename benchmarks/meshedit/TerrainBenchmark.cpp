/*
 * Times two terrain operations: meshing the contours of a hill, and running break lines over a
 * flat grid. The first loads its scan once and repeats the run; the second needs untouched
 * terrain, so each pass makes and removes its own with the clock stopped.
 */
#include "VKMCldBreakLinesOper.h"
#include "VKMCldZLevelMeshOper.h"
#include "benchmarks/support/Targets.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/TerrainShapes.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

void ZLevels(benchmark::State& state) {
  const ScopedFactory factory;
  const int levels = static_cast<int>(state.range(0));
  VKMCldBody* body = MakeCloudBody(factory);
  // Contours and the points on each grow together: 62 levels of 496 points make 30,752, and 248
  // levels make 16 times as many.
  for (const auto& contour : HillContours(levels, 8 * levels, 0.1)) AddScan(body, contour);
  VKMCldZLevelMeshOper oper(factory.GetProtected());
  oper.SetScan(body);
  for (auto _ : state) {
    VKMCldPolygon* mesh = nullptr;
    if (FAILED(oper.Run(mesh))) state.SkipWithError("no mesh");
    // Removed in each pass so that meshes do not pile up in the factory.
    factory->Remove(mesh, VKMRemoval::WithDependencies);
  }
}

/// Lines side by side, each on terrain that no earlier one has touched.
void BreakLines(benchmark::State& state) {
  constexpr int kLines = 20;
  const int cells = static_cast<int>(state.range(0));
  const ScopedFactory factory;
  // Centres the grid on the origin, so the fixed lines below, within about 23 units of it, lie on
  // the terrain at 100 cells and at 400.
  const VKMMathVector toMiddle(-cells / 2.0, -cells / 2.0, 0);
  VKMCldBreakLinesOper oper;
  for (auto _ : state) {
    state.PauseTiming();
    const ScopedGeometry terrain(factory,
                                 MakeMesh(factory, Moved(GridMesh(cells, cells), toMiddle)));
    oper.LoadMesh(terrain.Get());
    // Runs 21 lines, of which the last 20 are timed.
    for (int k = 0; k <= kLines; ++k) {
      // The first line is not timed: it builds the mesh's adjacency.
      if (k == 1) state.ResumeTiming();
      oper.Run(MakeScanBody(factory, {{-20.3, 2.0 * k - 22.4, 1}, {20.6, 2.0 * k - 19.3, 1}}));
    }
    state.PauseTiming();
    // The operator is replaced before its terrain is removed, so it does not go on using a mesh
    // that is gone.
    oper = {};
    factory->Remove(terrain.Get(), VKMRemoval::WithDependencies);
    state.ResumeTiming();
  }
}

const GrowthTarget kZLevels("terrain/z levels, 16x points", ZLevels, 62, 248, 32);
const GrowthTarget kBreakLines("terrain/break line, 16x terrain", BreakLines, 100, 400, 2);

}  // namespace
}  // namespace vkm::bench
