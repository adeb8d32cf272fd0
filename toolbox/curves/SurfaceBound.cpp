/*
 * Bounds how far a curve strays from a surface by walking it in equal parameter steps and joining
 * the distances at neighbouring points with the chord between them.
 */
#include "toolbox/curves/SurfaceBound.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/measure/CurveLength.h"

namespace vkm {
namespace {

constexpr double kMostSteps = 100'000;

}  // namespace

std::optional<double> BoundFromSurface(const VKMCurve& curve, double spacing,
                                       const DistanceToSurface& toSurface) {
  return BoundFromSurface(curve, curve.GetLimits(), spacing, toSurface);
}

std::optional<double> BoundFromSurface(const VKMCurve& curve, const VKMCrvLimits& range,
                                       double spacing, const DistanceToSurface& toSurface,
                                       double enough) {
  // Written as a negation so that NaN is refused too.
  if (!(spacing > 0)) return std::nullopt;
  const double length = CurveLength(curve, range).Total();
  if (!std::isfinite(length)) return std::nullopt;
  // Clamped while still a double, since a huge quotient would not fit an int. The lower limit
  // gives a curve of no length one step.
  const int steps = static_cast<int>(std::clamp(std::ceil(length / spacing), 1.0, kMostSteps));
  double bound = 0;
  VKMMathPoint before;
  double distanceBefore = 0;
  for (int i = 0; i <= steps; ++i) {
    const VKMMathPoint at = curve.EvalPoint(range.At(static_cast<double>(i) / steps));
    const auto distance = toSurface(at);
    if (!distance) return std::nullopt;
    // Distances 1 and 2 with a chord of 4 give 3.5.
    bound = std::max(
        bound, i == 0 ? *distance : 0.5 * (distanceBefore + *distance + before.DistanceTo(at)));
    if (bound > enough) break;
    before = at;
    distanceBefore = *distance;
  }
  return bound;
}

}  // namespace vkm
