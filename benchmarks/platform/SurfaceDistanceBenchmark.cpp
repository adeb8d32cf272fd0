/*
 * Times the distance from 2,000 points to a wavy NURBS sheet, searching near a given start or over
 * the whole surface, against Open CASCADE. Each benchmark makes its own Scan before the timed
 * loop. The kernel gets no starts, so the local and the global search are measured against the
 * same peer run.
 */
#include "benchmarks/peers/KernelProjection.h"
#include "benchmarks/support/Targets.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/Random.h"

namespace vkm::bench {
namespace {

/// Points near a wavy sheet, each with a start about as far off as a tessellation leaves it.
struct Scan {
  Scan() {
    test::Random random;
    for (int i = 0; i < 2000; ++i) {
      // Only x and y are shifted to the middle of the unit square. The third component stays
      // centred on zero and serves as the signed offset along the normal.
      const VKMMathVector uv = random.Vector(0.45) + VKMMathVector(0.5, 0.5, 0);
      const VKMMathVector error = random.Vector(0.005);
      const VKMSurParam at(uv.x, uv.y);
      points.push_back((sheet.EvalPoint(at) + uv.z * sheet.EvalNormal(at)).ToArray());
      starts.emplace_back(uv.x + error.x, uv.y + error.y);
    }
  }

  // Its initialiser runs before the constructor's body, which evaluates the sheet.
  NurbsSurfaceData sheet = test::WavySheet(test::SkewFrame(), 100, 5, 12);
  std::vector<std::array<double, 3>> points;
  std::vector<VKMSurParam> starts;
};

Benchmark Ours(bool local) {
  return [local](benchmark::State& state) {
    const Scan scan;
    const ScopedFactory factory;
    VKMSurface* surface = factory->CreateNurbsSurface(scan.sheet);
    for (auto _ : state) {
      // One operator serves all the points of an iteration, so its construction is timed once for
      // every 2,000 searches.
      VKMIPGMDistanceMinPtSur distance({}, *surface);
      distance.SetLocalSearch(local);
      for (size_t i = 0; i < scan.points.size(); ++i) {
        distance.SetPoint(VKMMathPoint(scan.points[i]), scan.starts[i]);
        distance.Run();
        benchmark::DoNotOptimize(distance.GetDistance());
      }
    }
  };
}

void Kernel(benchmark::State& state) {
  const Scan scan;
  // Only the degree and knots of direction 0 are passed on, so the peer measures the same surface
  // as long as the sheet's other direction has the same ones.
  const VKMKnotVector& knots = scan.sheet.GetKnotVector(0);
  std::vector<std::array<double, 3>> poles;
  for (const VKMMathPoint& pole : scan.sheet.GetPoles()) poles.push_back(pole.ToArray());
  for (auto _ : state)
    benchmark::DoNotOptimize(KernelDistanceSum(knots.GetDegree(), knots.GetKnots(),
                                               knots.GetMultiplicities(), poles, scan.points));
}

const RatioTarget kLocal("point to surface/near start vs Open CASCADE", Ours(true), Kernel, 0.2);
const RatioTarget kGlobal("point to surface/global vs Open CASCADE", Ours(false), Kernel, kNoLimit);

}  // namespace
}  // namespace vkm::bench
