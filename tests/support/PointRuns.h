#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/geometry/plain/NurbsCurveData.h"
#include "tests/support/SkewMotion.h"

// Ordered points along curves, and distances that rely on no fitting operator.

namespace vkm::test {

/// `shape` at `count` equal steps from 0 to 1, moved by `kSkewMotion`.
template <class Shape>
std::vector<VKMMathPoint> SampledRun(int count, const Shape& shape) {
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < count; ++i) points.push_back(shape(i / (count - 1.0)));
  return Moved(std::move(points));
}

/// A helix of radius 10 and pitch 8 after that many turns.
inline VKMMathPoint HelixAt(double turns) {
  return {10 * std::cos(VKM2PI * turns), 10 * std::sin(VKM2PI * turns), 8 * turns};
}

/// The largest distance from the points to a curve: the nearest of many samples, refined.
inline double FarthestFromCurve(const std::vector<VKMMathPoint>& points,
                                const NurbsCurveData& curve) {
  constexpr int kSteps = 1000;
  constexpr int kRefinements = 80;
  const VKMCrvLimits range = curve.GetRange();
  std::vector<VKMMathPoint> samples;
  for (int i = 0; i <= kSteps; ++i) samples.push_back(curve.EvalPoint(range.At(1.0 * i / kSteps)));

  double farthest = 0;
  for (const VKMMathPoint& point : points) {
    const auto distanceAt = [&](double step) {
      return curve.EvalPoint(range.Clamp(range.At(step / kSteps))).DistanceTo(point);
    };
    const auto nearest = std::ranges::min_element(
        samples, {}, [&](const VKMMathPoint& sample) { return sample.SquareDistanceTo(point); });
    double at = nearest - samples.begin(), step = 1;
    for (int i = 0; i < kRefinements; ++i, step *= 0.7)
      at = std::ranges::min({at, std::max(at - step, 0.0), std::min<double>(at + step, kSteps)}, {},
                            distanceAt);
    farthest = std::max(farthest, distanceAt(at));
  }
  return farthest;
}

/// The largest distance from dense samples of a curve to the polyline through the points, found by
/// looking at every segment.
inline double FarthestFromPolyline(const NurbsCurveData& curve,
                                   const std::vector<VKMMathPoint>& points, int steps = 20000) {
  const VKMCrvLimits range = curve.GetRange();
  double farthest = 0;
  for (int i = 0; i <= steps; ++i) {
    const VKMMathPoint at = curve.EvalPoint(range.At(1.0 * i / steps));
    double nearest = at.DistanceTo(points.front());
    for (size_t k = 0; k + 1 < points.size(); ++k) {
      const VKMMathVector chord = points[k + 1] - points[k];
      const double share = std::clamp(Dot(at - points[k], chord) / chord.SquareNorm(), 0.0, 1.0);
      nearest = std::min(nearest, at.DistanceTo(points[k] + share * chord));
    }
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

}  // namespace vkm::test
