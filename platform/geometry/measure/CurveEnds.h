#pragma once

#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {

/// A limited curve at its high end for a positive side, else at its low end. The derivatives are
/// taken from inside, so they are right where a corner ends the limits.
inline CurveJet EvalEnd(const ParametricCurve& curve, const VKMCrvLimits& limits, int side) {
  if (side <= 0) return curve.Eval(limits.GetLow());
  CurveJet jet = curve.Eval(JustBelow(limits));
  jet.point = curve.EvalPoint(limits.GetHigh());
  return jet;
}

}  // namespace vkm
