#include "VKMPolyMesh_FillHole.h"
#include "benchmarks/peers/HoleFilling.h"
#include "benchmarks/support/Targets.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

constexpr int kHoleEdges = 200;
constexpr long kFewRings = 20;

/// A paraboloid with a round hole at its top, in rings as wide as the hole's edges are long. The
/// first points are those of the hole.
IndexedMesh DomeWithHole(long rings) {
  constexpr double kHoleRadius = kHoleEdges / VKM2PI;
  std::vector<VKMMathPoint2D> profile;
  for (long ring = 0; ring <= rings; ++ring) {
    const double radius = kHoleRadius + static_cast<double>(ring);
    profile.emplace_back(radius, -Square(radius) / 200);
  }
  return Moved(RevolvedMesh(profile, kHoleEdges), kSkewMotion);
}

void Fill(benchmark::State& state, long rings) {
  const auto mesh = MakePolyMesh(DomeWithHole(rings));
  VKMRawCollint loop;
  for (int vertex = 1; vertex <= kHoleEdges; ++vertex) loop.Append(vertex);
  mesh->Store().VertexNormal(1);  // finding the hole has built the adjacency
  VKMPolyMesh_FillHole filler(mesh);
  for (auto _ : state) {
    if (FAILED(filler.FillHole(loop))) state.SkipWithError("the hole was not filled");
  }
}

void CgalFill(benchmark::State& state) {
  const IndexedMesh mesh = DomeWithHole(kFewRings);
  std::vector<std::array<double, 3>> points;
  for (const VKMMathPoint& point : mesh.points) points.push_back(point.ToArray());
  for (auto _ : state) {
    state.PauseTiming();
    const auto fill = peers::CgalHoleFiller(points, mesh.triangles, 0);
    state.ResumeTiming();
    if (fill() == 0) state.SkipWithError("the hole was not filled");
  }
}

const RatioTarget kFill(
    "holes/200 edges vs CGAL", [](benchmark::State& state) { Fill(state, kFewRings); }, CgalFill,
    1.0);
const GrowthTarget kSurroundings(
    "holes/16x surroundings", [](benchmark::State& state) { Fill(state, state.range(0)); },
    kFewRings, 16 * kFewRings, 2);

}  // namespace
}  // namespace vkm::bench
