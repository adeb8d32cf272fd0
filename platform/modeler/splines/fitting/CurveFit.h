#pragma once

// Approximation of curves as plain functions. Results keep their source's parameter and ends.

#include <span>

#include "platform/geometry/plain/NurbsCurveData.h"

class VKMCurve;

namespace vkm {

struct CurveFit {
  NurbsCurveData curve;
  double deviation;  ///< The largest distance from the source at equal parameters.
};

/// A degree or arc count that is not positive is chosen to meet the tolerance.
struct FitRequest {
  double tolerance;
  int degree = 0;
  int arcCount = 0;
};

/// The least-squares fit over the range of `knots`, which are not periodic.
VKM_EXPORT NurbsCurveData FitOnKnots(const ParametricCurve& curve, const VKMKnotVector& knots);

/// The same for a NURBS and any knots, exact for a rational curve too when they can hold it.
VKM_EXPORT NurbsCurveData Reknotted(const NurbsCurveData& curve, const VKMKnotVector& knots);

/// Knots on which all the curves fit as well as the request allows. The range has an extent.
VKM_EXPORT VKMKnotVector ChooseKnots(std::span<const ParametricCurve* const> curves,
                                     const VKMCrvLimits& range, const FitRequest& request);

/// A polynomial spline near the curve, over a range that has an extent.
VKM_EXPORT CurveFit FitCurve(const ParametricCurve& curve, const VKMCrvLimits& range,
                             const FitRequest& request);

/// The same, but exact for a line or a NURBS when the request fixes neither degree nor arcs.
VKM_EXPORT CurveFit ToNurbs(const VKMCurve& curve, const VKMCrvLimits& range,
                            const FitRequest& request);

/// The largest distance at equal parameters, over the range of `fit`.
VKM_EXPORT double LargestDeviation(const ParametricCurve& source, const NurbsCurveData& fit);

}  // namespace vkm
