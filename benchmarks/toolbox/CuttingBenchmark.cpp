/*
 * Compares plane sections and a solid union with CGAL on identical meshes. SlicedMesh, FirstSolid
 * and SecondSolid make the shapes as plain arrays, which go to our side through a factory and to
 * the peer through ForCgal. Making the inputs is kept out of the timings, either before the loop
 * or while the clock is stopped.
 */
#include "VKMCldPolygonPlanarSectionOper.h"
#include "VKMCldTopBooleanOper.h"
#include "benchmarks/peers/MeshCutting.h"
#include "benchmarks/support/Targets.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

constexpr int kPlaneCount = 100;

IndexedMesh SlicedMesh() { return test::TorusMesh(10, 3, 280, 125); }
IndexedMesh FirstSolid() { return test::SphereMesh(12, 316, 159); }
IndexedMesh SecondSolid() { return test::Moved(FirstSolid(), test::kSkewMotion); }

std::vector<double> Heights() {
  std::vector<double> heights;
  // The torus reaches 10 + 3 = 13 from its centre. The half step keeps the planes inside that
  // reach, from -12.87 to 12.87 at a spacing of 0.26, and off the centre itself.
  for (int i = 0; i < kPlaneCount; ++i) heights.push_back(26 * (i + 0.5) / kPlaneCount - 13);
  return heights;
}

peers::CgalMesh ForCgal(const IndexedMesh& mesh) {
  std::vector<std::array<double, 3>> points;
  for (const VKMMathPoint& point : mesh.points) points.push_back(point.ToArray());
  return {points, mesh.triangles};
}

void OurSections(benchmark::State& state) {
  const IndexedMesh arrays = SlicedMesh();
  for ([[maybe_unused]] auto iteration : state) {
    state.PauseTiming();
    const ScopedFactory factory;
    VKMCldPolygon* mesh = test::MakeMesh(factory, arrays);
    state.ResumeTiming();
    // The operator is made anew in each round while the clock runs, so whatever it prepares for
    // the hundred planes counts.
    VKMCldPolygonPlanarSectionOper oper(mesh);
    for (const double height : Heights()) {
      VKMMathPlane plane({0, height, 0}, VKMMathVector(0, 1, 0));
      oper.Run(&plane);
      // Each call hands out one more result of the current plane, and the loop ends when none is
      // left.
      for (int count = 0; oper.GetResultInDouble(count);) benchmark::DoNotOptimize(count);
    }
  }
}

void CgalSections(benchmark::State& state) {
  const peers::CgalMesh mesh = ForCgal(SlicedMesh());
  for ([[maybe_unused]] auto iteration : state) benchmark::DoNotOptimize(mesh.Slice(Heights()));
}

void OurUnion(benchmark::State& state) {
  const ScopedFactory factory;
  VKMCldBody* first = test::MakeMeshBody(factory, FirstSolid());
  VKMCldBody* second = test::MakeMeshBody(factory, SecondSolid());
  for ([[maybe_unused]] auto iteration : state) {
    // The result is held for one round only, while both solids are kept for the next.
    const ScopedGeometry result(factory.Get(), VKMCldTopBooleanOper().Run(first, second, 1, 1));
    if (!result) state.SkipWithError("the union failed");
  }
}

void CgalCorefinement(benchmark::State& state) {
  for ([[maybe_unused]] auto iteration : state) {
    state.PauseTiming();
    // Corefinement cuts both meshes in place, so each round needs fresh ones.
    peers::CgalMesh first = ForCgal(FirstSolid());
    peers::CgalMesh second = ForCgal(SecondSolid());
    state.ResumeTiming();
    first.Corefine(second);
  }
}

const RatioTarget kSection("section/100 planes vs CGAL", OurSections, CgalSections, 1.0);
// Corefinement cuts the meshes along their intersection without assembling a union, so our side
// does more work within its 1.3.
const RatioTarget kBoolean("boolean/union vs CGAL corefinement", OurUnion, CgalCorefinement, 1.3);

}  // namespace
}  // namespace vkm::bench
