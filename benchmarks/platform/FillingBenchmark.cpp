#include "benchmarks/peers/KernelPlate.h"
#include "benchmarks/support/Targets.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/filling/VKMIPGMFilling.h"
#include "platform/topology/VKMFace.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Random.h"

namespace vkm::bench {
namespace {

constexpr double kSide = 100, kNoise = 0.05;
constexpr double kPointTolerance = 0.05, kCurveTolerance = 0.01;
constexpr int kPointCount = 1000, kSideSteps = 50, kGridSteps = 40;

double Wave(double x, double y) { return 8 * std::sin(x / 25) * std::cos(y / 30); }

PlatePoints NoisyPoints() {
  test::Random random;
  PlatePoints points;
  for (int i = 0; i < kPointCount; ++i) {
    const double x = random.Uniform(0, kSide), y = random.Uniform(0, kSide);
    points.push_back({x, y, Wave(x, y) + random.Gaussian(kNoise)});
  }
  return points;
}

std::array<PlatePoints, 4> Sides() {
  std::array<PlatePoints, 4> sides;
  for (int step = 0; step <= kSideSteps; ++step) {
    const double t = kSide * step / kSideSteps;
    int side = 0;
    for (const auto& [x, y] : {std::pair{t, 0.0}, {kSide, t}, {kSide - t, kSide}, {0.0, kSide - t}})
      sides[side++].push_back({x, y, Wave(x, y)});
  }
  return sides;
}

std::vector<VKMMathPoint> ToPoints(const PlatePoints& triples) {
  std::vector<VKMMathPoint> points;
  for (const auto& [x, y, z] : triples) points.emplace_back(x, y, z);
  return points;
}

/// Like the peer, it answers a grid of points of its surface.
PlatePoints OurPlate() {
  const ScopedFactory factory;
  VKMIPGMFilling filling(*factory, nullptr);
  for (const PlatePoints& side : Sides())
    filling.AddBoundaryInPosition(test::MakeSplineEdge(factory, ToPoints(side)), true,
                                  kCurveTolerance, false);
  const VKMPowerCloudOfPoints cloud(ToPoints(NoisyPoints()));
  filling.AddPowerCloud(&cloud, kPointTolerance);
  if (filling.Run() != 0) return {{0, 0, VKMMathInfinite}};

  const VKMSurface& surface = *filling.GetResultFace()->GetSurface();
  PlatePoints grid;
  for (int i = 0; i <= kGridSteps; ++i)
    for (int j = 0; j <= kGridSteps; ++j)
      grid.push_back(
          surface.EvalPoint(surface.GetLimits().At(double(i) / kGridSteps, double(j) / kGridSteps))
              .ToArray());
  return grid;
}

PlatePoints PeerPlate() {
  return KernelPlate(Sides(), NoisyPoints(), kCurveTolerance, kPointTolerance);
}

double LargestError(const PlatePoints& grid) {
  double largest = 0;
  for (const auto& [x, y, z] : grid)
    if (std::min(x, y) >= 0 && std::max(x, y) <= kSide)
      largest = std::max(largest, std::abs(z - Wave(x, y)));
  return largest;
}

template <PlatePoints (*Fill)()>
void Time(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Fill());
}

const RatioTarget kTime("filling/1,000 noisy points vs the kernel's plate", Time<OurPlate>,
                        Time<PeerPlate>, 0.2);
const FigureTarget kError(
    "filling/distance from the true surface", [] { return LargestError(OurPlate()); }, "mm", 0.05);
const FigureTarget kPeerError(
    "filling/distance of the kernel's plate", [] { return LargestError(PeerPlate()); }, "mm",
    kNoLimit);

}  // namespace
}  // namespace vkm::bench
