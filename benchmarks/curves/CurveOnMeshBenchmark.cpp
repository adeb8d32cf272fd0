/*
 * Times re-running a curve on a square grid mesh after its middle point moves. The curve is built
 * and run once before timing, so the iterations measure edits. The target compares grids 60 and
 * 960 wide.
 */
#include "VKMCldCurveOnMesh.h"
#include "benchmarks/support/Targets.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::bench {
namespace {

/// Drags the middle point of a short stroke in the middle of a square grid.
void DragPoint(benchmark::State& state) {
  constexpr int kPointCount = 5;
  constexpr int kDragged = 3;
  const int side = static_cast<int>(state.range(0));
  const double view[] = {0.1, 0.2, -1};
  // The stroke stays the same length on both grids: for side 60, points 1 to 5 have x from 17.8 to
  // 42.2.
  const auto position = [&](int index, double aside) {
    return VKMMathPoint(side / 2 + 6.1 * (index - kDragged), side / 2 + aside, 0).ToArray();
  };

  const ScopedFactory factory;
  VKMCldCurveOnMesh curve;
  curve.SetMesh(test::MakeMesh(factory, test::GridMesh(side, side)));
  for (int i = 1; i <= kPointCount; ++i) curve.AddPoint(position(i, 0.3).data(), view);
  curve.Run();

  double aside = 3.3;
  for ([[maybe_unused]] auto iteration : state) {
    // Alternates between -3.3 and 3.3, so that each run has a real move to follow.
    aside = -aside;
    curve.SetCoords(kDragged, position(kDragged, aside).data());
    curve.SetEvent(VKMCldCurveOnMesh::kPointChanged, kDragged);
    curve.SetViewDir(kDragged, view);
    curve.Run();
  }
}

const GrowthTarget kDrag("curve on mesh/edit, mesh 16x as wide", DragPoint, 60, 960, 2.0);

}  // namespace
}  // namespace vkm::bench
