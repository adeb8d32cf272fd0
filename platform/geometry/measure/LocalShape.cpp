/*
 * Reads how a curve bends and which way it runs from its value and first two derivatives, and
 * treats derivatives lost in rounding as zero.
 */
#include "platform/geometry/measure/LocalShape.h"

#include "platform/geometry/internal/SequenceBoxHierarchy.h"

namespace vkm {

CurveBending BendingOf(const CurveJet& jet) {
  constexpr double kLeastCurvature = 1e-9;
  const VKMMathVector inward = jet.second.Across(jet.first);
  // On a circle of radius 2 run by angle, both derivatives have length 2, so this gives 2 / 4 =
  // 0.5. A zero first derivative makes it not finite, which the check below turns into no bending.
  const double curvature = inward.Norm() / jet.first.SquareNorm();
  // On a straight curve, rounding leaves a trace of both derivatives across the tangent.
  const bool straight =
      inward.Norm() <= kNumericalEpsilon * jet.second.Norm() || curvature < kLeastCurvature;
  if (straight || !std::isfinite(curvature)) return {};
  return {curvature, inward.Normalized()};
}

VKMMathVector UnitTangent(const ParametricCurve& curve, const VKMCrvLimits& limits, double t) {
  constexpr double kSteps[] = {0, 1e-8, 1e-6, 1e-4, 1e-2};
  constexpr double kLeastRoundings = 1e6;
  const bool atHighEnd = t >= JustBelow(limits) && t <= limits.GetHigh();
  const double from = atHighEnd ? JustBelow(limits) : t;
  const double inwards = atHighEnd ? -limits.GetSpan() : limits.GetSpan();
  // The first step tries `t` itself; each later one looks further inside, until the derivative
  // stands clear of rounding.
  for (const double step : kSteps) {
    const CurveJet jet = curve.Eval(from + step * inwards);
    const double noise = kLeastRoundings * RoundingAt(jet.point) +
                         kNumericalEpsilon * jet.second.Norm() * Square(inwards);
    if (jet.first.Norm() * limits.GetSpan() > noise) return jet.first.Normalized();
  }
  return curve.EvalFirstDeriv(from).Normalized();
}

}  // namespace vkm
