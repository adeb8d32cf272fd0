/*
 * Times the tessellation of a torus and of a trimmed NURBS face as the number of triangles grows
 * 16 times. Both build their body first and hand it to one loop, so only the meshing side is
 * timed.
 */
#include "benchmarks/support/Targets.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/tessellation/TesselateInCl.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/ScopedFactory.h"

namespace {

using namespace vkm::test;

/// The number of triangles is proportional to the size of the run.
void Tessellate(benchmark::State& state, VKMGeoFactory* factory, const VKMBody* body) {
  // The size of a run is a divisor, not a count of triangles: 1 gives a setting of 0.16, and 16
  // gives 0.01.
  const VKMTessSettings settings(0.16 / static_cast<double>(state.range(0)));
  for (auto _ : state) {
    // A new polygon each time, so no iteration starts from the triangles of the last.
    const vkm::ScopedGeometry mesh(factory, factory->CreateCldPolygon());
    if (TesselateInCl(body, settings, mesh.Get()) != VKMTessOK) state.SkipWithError("not meshed");
    state.counters["triangles"] = mesh->GetTriangleCount();
  }
}

void Torus(benchmark::State& state) {
  const vkm::ScopedFactory factory;
  Tessellate(state, &*factory, MakeBrepTorus(&*factory, SkewFrame(), 100, 30));
}

void TrimmedNurbs(benchmark::State& state) {
  const vkm::ScopedFactory factory;
  Tessellate(state, &*factory, MakeBrepNurbsFaceWithHole(&*factory, SkewFrame(), 200, 30, 0.01));
}

const vkm::bench::GrowthTarget kTorus("tessellation/16x triangles, torus", Torus, 1, 16, 32.0);
const vkm::bench::GrowthTarget kNurbs("tessellation/16x triangles, trimmed NURBS", TrimmedNurbs, 1,
                                      16, 32.0);

}  // namespace
