/*
 * Fills a surface between boundary curves and near a cloud of noisy points, and sets it against
 * the kernel's plate in time and in error. Both fillers are functions that answer a list of
 * points, so one timer and one error measure serve both. The error figures call the fillers again,
 * apart from the timed runs.
 */
#include "benchmarks/support/PlateWorkload.h"
#include "benchmarks/support/Targets.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/filling/VKMIPGMFilling.h"
#include "platform/topology/VKMFace.h"
#include "tests/support/EdgeShapes.h"

namespace vkm::bench {
namespace {

constexpr int kGridSteps = 40;

/// Like the peer, it answers a grid of points of its surface.
PlatePoints OurPlate() {
  const ScopedFactory factory;
  VKMIPGMFilling filling(*factory, nullptr);
  for (const PlatePoints& side : Sides())
    filling.AddBoundaryInPosition(test::MakeSplineEdge(factory, ToPoints(side)), true,
                                  kPlateCurveTolerance, false);
  // The filling is handed the address of the cloud, so the cloud is a named local that is still
  // alive during Run.
  const VKMPowerCloudOfPoints cloud(ToPoints(NoisyPoints()));
  filling.AddPowerCloud(&cloud, kPlatePointTolerance);
  // A failed run answers one far-off point, not an empty grid that could pass for one without
  // error.
  if (filling.Run() != 0) return {{0, 0, VKMMathInfinite}};

  const VKMSurface& surface = *filling.GetResultFace()->GetSurface();
  PlatePoints grid;
  // Both ends are included, which gives 41 x 41 = 1,681 points; i = 10 is a quarter of the way
  // along the first parameter.
  for (int i = 0; i <= kGridSteps; ++i)
    for (int j = 0; j <= kGridSteps; ++j)
      grid.push_back(
          surface.EvalPoint(surface.GetLimits().At(double(i) / kGridSteps, double(j) / kGridSteps))
              .ToArray());
  return grid;
}

template <PlatePoints (*Fill)()>
void Time(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Fill());
}

const RatioTarget kTime("filling/1,000 noisy points vs the kernel's plate", Time<OurPlate>,
                        Time<PeerPlate>, 0.2);
const FigureTarget kError(
    "filling/distance from the true surface", [] { return LargestWaveError(OurPlate()); }, "mm",
    0.05);
const FigureTarget kPeerError(
    "filling/distance of the kernel's plate", [] { return LargestWaveError(PeerPlate()); }, "mm",
    kNoLimit);

}  // namespace
}  // namespace vkm::bench
