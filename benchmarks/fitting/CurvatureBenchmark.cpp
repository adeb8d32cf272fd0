/*
 * Times the curvature range of a wavy sheet whose neighbourhood radius shrinks with its cells, so
 * that work per triangle stays about the same as the mesh grows.
 */
#include <cmath>

#include "VKMCldSegmentByISOCurvature.h"
#include "benchmarks/support/Targets.h"
#include "platform/model/ScopedGeometry.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

void CurvaturesOverThreeEdges(benchmark::State& state) {
  constexpr double kSide = 20;
  // Two triangles for each cell: 31,250 triangles give 125 cells a side, 500,000 give 500.
  const int cells = static_cast<int>(std::sqrt(static_cast<double>(state.range(0)) / 2));
  const auto wave = [](double x, double y) { return std::sin(x / 2) * std::cos(y / 3); };
  const IndexedMesh sheet = test::HeightFieldMesh(cells, cells, kSide, kSide, wave);
  const ScopedFactory factory;
  VKMCldSegmentByISOCurvature zones;
  zones.LoadMesh(test::MakeMesh(factory, test::Moved(sheet, test::kSkewMotion)));
  double min = 0, max = 0;
  // The radius is three cell sides, 0.48 for 125 cells and 0.12 for 500.
  for (auto _ : state) zones.GetMinMaxCurvatures(3 * kSide / cells, 0, min, max);
}

const GrowthTarget kCurvatures("curvature/16x triangles", CurvaturesOverThreeEdges, 31'250, 500'000,
                               32.0);

}  // namespace
}  // namespace vkm::bench
