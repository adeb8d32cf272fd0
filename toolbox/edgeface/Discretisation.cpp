/*
 * Replaces a curve by points whose chords stay within a tolerance of it. From each parameter the
 * local curvature suggests a step, the step is capped, and the resulting chord is halved until its
 * middle fits; its end becomes the next start. Parameters are gathered first, and the output
 * arrays are filled once the end of the range is reached. A refused input or a walk that gets
 * stuck therefore leaves the outputs empty.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMMathBox.h"
#include "toolbox/SegmentFoot.h"

namespace {

enum Progression { kNullCurve = -1, kCurved = 0, kStraight = 1, kSharp = 2 };

constexpr int kLeastMinPoints = 5;
constexpr int kMostMinPoints = 200;
constexpr std::size_t kMostPoints = 1'000'000;
constexpr double kSmallStepFraction = 0.005;
constexpr double kStraightCurvature = 1e-9;
constexpr double kSharpCurvature = 1e9;
constexpr double kVanishingChord = 1e-6;
// The arcsine of x is close to x + x³/6 for small x.
constexpr double kArcsineCubicTerm = 0.1666666666;

/// Halves the chord until it fits, and answers its end. That is `from` when none does.
double FittingChordEnd(const VKMCurve& curve, double from, double to, double tolerance) {
  const VKMMathPoint start = curve.EvalPoint(from);
  VKMMathPoint end = curve.EvalPoint(to);
  for (;;) {
    const double half = (from + to) * 0.5;
    const VKMMathPoint middle = curve.EvalPoint(half);
    // The fit is judged at the middle parameter alone. A distance that is not a number fails the
    // comparison and leads to further halving.
    if (std::sqrt(vkm::FootOnSegment(middle, start, end).squareDistance) < tolerance) return to;
    // When no floating-point number is left between the two ends, the halving has to stop.
    if (!(from < half && half < to)) return from;
    to = half;
    end = middle;
  }
}

}  // namespace

void VKMCldEdgeFaceServices::DiscretiseCurveChordalError(const VKMCurve* curve,
                                                         const VKMCrvLimits* limits,
                                                         double tolerance, int& count,
                                                         VKMMathPoint*& points,
                                                         VKMCrvParam*& parameters, VKMMathBox& box,
                                                         double& length, int minPoints) const {
  count = 0;
  length = 0;
  // The old arrays are freed, so on entry both pointers must be null or come from `new[]`.
  delete[] std::exchange(points, nullptr);
  delete[] std::exchange(parameters, nullptr);
  if (!curve || !limits || !limits->IsFinite()) return;
  // Written as a negation so that a tolerance that is not a number is refused too.
  if (!(tolerance > 0) || !std::isfinite(tolerance)) return;
  if (minPoints < kLeastMinPoints || minPoints > kMostMinPoints) return;

  const double high = limits->GetHigh();
  // Capping at this step guarantees at least `minPoints` points: a span of 10 with 5 points allows
  // steps of at most 2.5.
  const double longestStep = limits->GetSpan() / (minPoints - 1);
  const double smallStep = limits->GetSpan() * kSmallStepFraction;
  std::vector<double> values{limits->GetLow()};
  do {
    const double from = values.back();
    double step = 0;
    const int progression = ProgressionChordalError(curve, from, tolerance, step);
    if (progression == kStraight) step = longestStep;
    if (progression == kSharp) step = smallStep;
    // `fmin` ignores an operand that is not a number, so an unusable step falls back to the
    // longest one.
    const double reached = from + std::fmin(step, longestStep);
    const double to =
        FittingChordEnd(*curve, from, reached >= high - smallStep ? high : reached, tolerance);
    // Standing still is an error except at the end itself: a range of zero length gives two equal
    // points.
    if ((to == from && to != high) || values.size() == kMostPoints) return;
    values.push_back(to);
  } while (values.back() != high);

  // The arrays stay owned here until all points are evaluated, so an exception leaks nothing and
  // the caller's pointers remain null.
  auto newPoints = std::make_unique<VKMMathPoint[]>(values.size());
  auto newParameters = std::make_unique<VKMCrvParam[]>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    newParameters[i] = values[i];
    newPoints[i] = curve->EvalPoint(values[i]);
    if (i > 0) length += newPoints[i - 1].DistanceTo(newPoints[i]);
  }
  // The curve may bow out beyond its points, so the box gets the tolerance as a margin.
  box = VKMMathBox(std::span(newPoints.get(), values.size())).Inflated(tolerance);
  count = static_cast<int>(values.size());
  points = newPoints.release();
  parameters = newParameters.release();
}

int VKMCldEdgeFaceServices::ProgressionChordalError(const VKMCurve* curve,
                                                    const VKMCrvParam& parameter, double tolerance,
                                                    double& step) const {
  step = 0;
  if (!curve) return kNullCurve;
  const vkm::CurveJet jet = curve->Eval(parameter);
  const double curvature = Curvature(jet.first, jet.second);
  if (curvature > kSharpCurvature) return kSharp;
  if (curvature < kStraightCurvature) return kStraight;

  // A sagitta of a whole diameter belongs to a chord of no length, which would not advance.
  const double radius = 1 / curvature;
  const double relativeSagitta = tolerance / radius;
  // A tolerance above the diameter would make the difference negative; the absolute value keeps
  // the root real, and the caller caps the step.
  const double rest = std::abs(2 - relativeSagitta);
  if (rest < kVanishingChord) return kSharp;

  const double sine = std::sqrt(rest * relativeSagitta);
  const double halfAngle = sine + kArcsineCubicTerm * sine * sine * sine;
  // Turns the arc into a parameter step by dividing by the speed. For radius 10, tolerance 0.1 and
  // speed 10, the sine is about 0.1411, the half angle 0.1415, the arc 2.83 and the step 0.283.
  step = halfAngle * 2 * radius / jet.first.Norm();
  return kCurved;
}
