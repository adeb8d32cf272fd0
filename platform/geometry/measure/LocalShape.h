#pragma once

#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {

/// How a curve bends at one parameter. All is zero where it is straight or stands still.
struct CurveBending {
  double curvature = 0;

  /// Unit, towards the centre of curvature.
  VKMMathVector normal;
};

VKM_EXPORT CurveBending BendingOf(const CurveJet& jet);

/// The unit tangent at `t`, in the curve's direction and taken from inside the limits, so that it
/// is right at a corner that ends them and where the derivative is zero. A constant curve has zero.
VKM_EXPORT VKMMathVector UnitTangent(const ParametricCurve& curve, const VKMCrvLimits& limits,
                                     double t);

}  // namespace vkm
