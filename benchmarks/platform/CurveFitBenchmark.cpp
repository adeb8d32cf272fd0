#include <cmath>

#include "benchmarks/support/Targets.h"
#include "platform/modeler/splines/core/SplineBasis.h"
#include "platform/modeler/splines/fitting/CurveFit.h"

namespace vkm::bench {
namespace {

constexpr int kDegree = 5;
constexpr int kFewArcs = 1'000;

/// A cubic spline along a helix of one turn per hundred arcs, with a pole for each arc.
NurbsCurveData Helix(int arcs) {
  std::vector<double> knots;
  for (int i = 0; i <= arcs; ++i) knots.push_back(i);
  const VKMKnotVector knotVector = ClampedKnots(3, std::move(knots), 2);
  std::vector<VKMMathPoint> poles;
  for (int i = 0; i < knotVector.GetNumberOfControlPoints(); ++i) {
    const double angle = 2 * M_PI * i / 100;
    poles.emplace_back(10 * std::cos(angle), 10 * std::sin(angle), 0.05 * i);
  }
  return {knotVector, std::move(poles)};
}

/// A fit with as many arcs as the source, on other knots, and its deviation.
void FitArcs(benchmark::State& state) {
  const int arcs = static_cast<int>(state.range(0));
  const NurbsCurveData source = Helix(arcs);
  for (auto _ : state) {
    const CurveFit fit = FitCurve(source, source.GetRange(), {1.0, kDegree, arcs});
    benchmark::DoNotOptimize(fit.deviation);
  }
}

const GrowthTarget kGrowth("curve fit/16x segments", FitArcs, kFewArcs, 16 * kFewArcs, 32.0);

}  // namespace
}  // namespace vkm::bench
