/*
 * Times the smoothing of noisy points along a helix, once for its growth with the number of points
 * and once against a kernel's smoothing at the smaller size. Both sides draw on ScannedHelix,
 * prepare their points before the timed loop and are given the same tolerance.
 */
#include "VKMCldPowerSmooth.h"
#include "benchmarks/peers/KernelSmoothing.h"
#include "benchmarks/support/Targets.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/ScopedGeometry.h"
#include "tests/support/PointRuns.h"
#include "tests/support/Random.h"

namespace vkm::bench {
namespace {

constexpr double kTolerance = 0.01;
constexpr double kNoise = 0.002;
constexpr double kTurns = 3;
constexpr int kDegree = 5;
constexpr int kMaxArcs = 64;
constexpr int kFewPoints = 1'000;

std::vector<VKMMathPoint> ScannedHelix(int count) {
  test::Random random;
  return test::SampledRun(
      count, [&](double s) { return test::HelixAt(kTurns * s) + random.Vector(kNoise); });
}

void Smooth(benchmark::State& state, int count) {
  const ScopedFactory factory;
  VKMMathSetOfPointsND points(ScannedHelix(count));
  for (auto _ : state) {
    VKMCldPowerSmooth smooth(factory, &points, kTolerance, kDegree, kMaxArcs);
    // A run that fails or strays past the tolerance ends the benchmark with an error, so a fast
    // but poor fit yields no time.
    if (smooth.Run() != 0 || smooth.GetMaxDeviation() > kTolerance)
      return state.SkipWithError("the tolerance is missed");
    benchmark::DoNotOptimize(smooth.GetResult());
  }
}

void SmoothByKernel(benchmark::State& state) {
  std::vector<std::array<double, 3>> points;
  for (const VKMMathPoint& point : ScannedHelix(kFewPoints)) points.push_back(point.ToArray());
  for (auto _ : state) benchmark::DoNotOptimize(KernelSmoothingPoleCount(points, kTolerance));
}

// From 1,000 to 16,000 points linear work grows 16 times and n log n work about 22 times, both
// under 32; quadratic work would grow 256 times.
const GrowthTarget kGrowth(
    "smoothing/16x points",
    [](benchmark::State& state) { Smooth(state, static_cast<int>(state.range(0))); }, kFewPoints,
    16 * kFewPoints, 32.0);
const RatioTarget kAgainstKernel(
    "smoothing/1,000 points vs Open CASCADE",
    [](benchmark::State& state) { Smooth(state, kFewPoints); }, SmoothByKernel, 1.0);

}  // namespace
}  // namespace vkm::bench
