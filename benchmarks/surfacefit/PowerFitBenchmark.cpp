/*
 * Judges the power fit twice on the same plate: its time against the kernel's, and its error
 * against the wave. OurFit serves both targets, so its time covers making the input, fitting the
 * face and sampling it.
 */
#include "VKMBvqPowerFit.h"
#include "benchmarks/support/PlateWorkload.h"
#include "benchmarks/support/Targets.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "tests/support/EdgeShapes.h"

namespace vkm::bench {
namespace {

constexpr int kGridSteps = 40;

/// A face in the loop of the four sides, through the noisy points, as a grid of its points.
PlatePoints OurFit() {
  const ScopedFactory factory;
  // The three lists run in parallel, one entry for each side, in the order in which the sides
  // close the loop.
  VKMListPtrVKMCell edges, faces;
  VKMRawCollint codes;
  for (const PlatePoints& side : Sides()) {
    edges.Append(test::MakeSplineEdge(factory, ToPoints(side)));
    faces.Append(nullptr);
    codes.Append(0);
  }
  std::vector<float> xyz;
  for (const auto& [x, y, z] : NoisyPoints()) xyz.insert(xyz.end(), {float(x), float(y), float(z)});

  VKMBvqPowerFit fit(factory, nullptr);
  fit.SetG0Points(kPlatePointTolerance);
  fit.SetG0GlobalCourbes(kPlateCurveTolerance);
  fit.SetAlgoQualite(1);
  fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
  fit.SetCurves(edges, faces, codes, 0);
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  // A failure answers one infinitely high point at the corner (0, 0). That corner counts as inside
  // the square, so the error target misses; an empty grid would score 0 and pass.
  if (fit.MakeFace(body, face) != 0 || !face) return {{0, 0, VKMMathInfinite}};

  const FaceRegion region(*face);
  const VKMSurface& surface = *face->GetSurface();
  PlatePoints grid;
  for (int i = 0; i <= kGridSteps; ++i)
    for (int j = 0; j <= kGridSteps; ++j) {
      // The 41 x 41 samples cover the whole parameter box, which may reach beyond the trimmed
      // face, hence the test below.
      const VKMSurParam at =
          region.GetParamBox().At(double(i) / kGridSteps, double(j) / kGridSteps);
      if (region.Contains(at)) grid.push_back(surface.EvalPoint(at).ToArray());
    }
  return grid;
}

template <PlatePoints (*Fill)()>
void Time(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Fill());
}

const RatioTarget kTime("power fit/1,000 noisy points vs the kernel's plate", Time<OurFit>,
                        Time<PeerPlate>, 0.2);
const FigureTarget kError(
    "power fit/distance from the true surface", [] { return LargestWaveError(OurFit()); }, "mm",
    0.05);

}  // namespace
}  // namespace vkm::bench
