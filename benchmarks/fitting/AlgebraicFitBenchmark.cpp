/*
 * Times algebraic fits of planes, spheres, cylinders, cones, lines, circles and ellipses to noisy
 * frustum points. The two growth builders take a fit as a pointer to member and wrap it in a
 * benchmark that makes points and fitter before the loop, so the fit alone is timed. A fit that
 * returns false is reported as an error instead of as a fast time.
 */
#include "VKMCldConicOper.h"
#include "VKMCldQuadricOper.h"
#include "benchmarks/support/Targets.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

constexpr int kRingPoints = 500;

/// Noisy points of a frustum that rises from radius 10.
std::vector<float> Frustum(long count, double topRadius) {
  // Needs a multiple of 500, since the callers pass the requested count on to the fitter: 62,500
  // gives 124 bands, hence 125 rings of 500 points.
  const int bands = static_cast<int>(count / kRingPoints) - 1;
  std::vector<VKMMathPoint> points = ConeMesh(10, topRadius, 20, kRingPoints, bands).points;
  Random random;
  for (VKMMathPoint& point : points) point += random.Vector(0.01);
  return Flattened<float>(Moved(points));
}

// The limit of 32 for 16 times the points leaves a factor of two over linear growth.
GrowthTarget Growth(const std::string& name, const Benchmark& run) {
  return {"fit/" + name + ", 16x points", run, 62'500, 1'000'000, 32};
}

GrowthTarget QuadricGrowth(const std::string& name, bool (VKMCldQuadricOper::*fit)(),
                           double topRadius) {
  return Growth(name, [=](benchmark::State& state) {
    const std::vector<float> xyz = Frustum(state.range(0), topRadius);
    VKMCldQuadricOper fitter(static_cast<int>(state.range(0)), xyz.data());
    for (auto _ : state) {
      if (!(fitter.*fit)()) state.SkipWithError("no fit");
    }
  });
}

GrowthTarget ConicGrowth(const std::string& name, bool (VKMCldConicOper::*fit)()) {
  return Growth(name, [=](benchmark::State& state) {
    const auto axis = [](int k) { return kSkewMotion * VKMMathVector::Axis(k); };
    VKMCldConicOper fitter(static_cast<int>(state.range(0)), Frustum(state.range(0), 10).data(), {},
                           axis(0), axis(1), axis(2));
    for (auto _ : state) {
      if (!(fitter.*fit)()) state.SkipWithError("no fit");
    }
  });
}

// Top radius 10 equals the bottom one and makes a cylinder; 5 gives the cone fit a real taper.
const GrowthTarget kTargets[] = {
    QuadricGrowth("plane", &VKMCldQuadricOper::BestPlane, 10),
    QuadricGrowth("sphere", &VKMCldQuadricOper::UltraSphere, 10),
    QuadricGrowth("cylinder", &VKMCldQuadricOper::BestCylinder, 10),
    QuadricGrowth("cone", &VKMCldQuadricOper::BestCone, 5),
    ConicGrowth("line", &VKMCldConicOper::BestLine),
    ConicGrowth("circle", &VKMCldConicOper::BestCircle),
    ConicGrowth("ellipse", &VKMCldConicOper::BestEllipse),
};

}  // namespace
}  // namespace vkm::bench
