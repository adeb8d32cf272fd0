/*
 * Builds curves and edges whose ends meet imposed points, tangents and second derivatives.
 * `Curve_By_Two_Points` interpolates between two ends alone, while `GlobalModification` reshapes
 * an existing curve, either by adapting its multiform or by smoothing points sampled from it. The
 * overload that returns an edge tries the adaptation first and smooths the original curve instead
 * when the result strays too far. Null is how these operations report failure.
 */
#include <memory>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/modeler/splines/VKMFrFCurveAdaptation.h"
#include "platform/modeler/splines/VKMQuinticInterpolation.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"

namespace {

constexpr int kSmoothingSamples = 100;
constexpr int kSmoothingDegree = 5;
constexpr int kSmoothingArcs = 64;
constexpr int kSmoothingContinuity = 3;
constexpr double kTolerancesBeforeSmoothing = 3;
constexpr int kAdaptationSkill = 1;

/// What is imposed at one end of a curve. Null leaves it out.
struct EndConstraint {
  const VKMMathPoint* point;
  // Not const, because `Impose` normalises the caller's own vector in place.
  VKMMathVector* tangent;
  const VKMMathVector* second;

  bool IsEmpty() const { return !point && !tangent && !second; }
};

template <class Triple>
VKMMathSetOfPointsND SetOfTwo(const Triple& first, const Triple& second) {
  return VKMMathSetOfPointsND(std::array{VKMMathPoint(first), VKMMathPoint(second)});
}

/// The curve's points at the parameters, with the imposed points in place of the first and last.
std::vector<VKMMathPoint> PointsAt(const vkm::ParametricCurve& curve,
                                   const std::vector<double>& parameters, const VKMMathPoint* start,
                                   const VKMMathPoint* end) {
  // `parameters` must not be empty when an end is imposed, since `front` and `back` need an
  // element.
  std::vector<VKMMathPoint> points;
  for (const double parameter : parameters) points.push_back(curve.EvalPoint(parameter));
  if (start) points.front() = *start;
  if (end) points.back() = *end;
  return points;
}

// `number` is the rank of a sample, counted from 1. Without a point nothing is imposed, even if a
// tangent is given, and the second derivative plays no part in smoothing.
void Impose(VKMIPGMBtoSmoothingOper& smoothing, int number, const EndConstraint& constraint) {
  if (!constraint.point) return;
  if (constraint.tangent) {
    constraint.tangent->Normalize();
    smoothing.SetConstraint(number, VKMIPGMBtoSmoothingOper::kTangent, constraint.tangent);
  } else {
    smoothing.SetConstraint(number, VKMIPGMBtoSmoothingOper::kPosition);
  }
}

VKMEdge* SmoothedEdge(VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration,
                      const VKMCurve& curve, const VKMCrvLimits& limits, const EndConstraint& start,
                      const EndConstraint& end) {
  if (!factory || !limits.IsFinite()) return nullptr;
  std::vector<double> parameters;
  for (int i = 0; i < kSmoothingSamples; ++i) {
    // The divisor is 99.0, so `i` from 0 to 99 gives shares from 0 to 1 and both ends are sampled.
    parameters.push_back(limits.At(i / (kSmoothingSamples - 1.0)));
  }
  // The operator is given the address of this set, which is declared first so that it outlives the
  // operator.
  const VKMMathSetOfPointsND points(PointsAt(curve, parameters, start.point, end.point));
  const auto smoothing = VKMRef<VKMIPGMBtoSmoothingOper>::Adopt(
      VKMPGMBtoCreateSmoothingOper(factory, configuration, &points));
  smoothing->SetMaxDegree(kSmoothingDegree);
  smoothing->SetMaxArcs(kSmoothingArcs, kSmoothingContinuity);
  Impose(*smoothing, 1, start);
  Impose(*smoothing, kSmoothingSamples, end);
  return smoothing->Run() == 0 ? smoothing->GetResult()->GetAllEdges().front() : nullptr;
}

}  // namespace

VKMNurbsCurve* VKMCldEdgeFaceServices::Curve_By_Two_Points(
    VKMGeoFactory* factory, const VKMMathPoint* start, const VKMMathVector* startTangent,
    const VKMMathVector* startSecond, const VKMMathPoint* end, const VKMMathVector* endTangent,
    const VKMMathVector* endSecond) const {
  if (!factory || !start || !startTangent || !end || !endTangent) return nullptr;
  // Second derivatives count only as a pair: with one of them missing, both ends fall back to
  // first derivatives and zero vectors fill the third set.
  const bool hasSeconds = startSecond && endSecond;
  const auto points = SetOfTwo(*start, *end);
  const auto tangents = SetOfTwo(*startTangent, *endTangent);
  const auto seconds =
      hasSeconds ? SetOfTwo(*startSecond, *endSecond) : SetOfTwo<VKMMathVector>({}, {});
  const int code = hasSeconds ? VKMQuinticInterpolation::kBothDerivatives
                              : VKMQuinticInterpolation::kFirstDerivative;
  const std::unique_ptr<VKMQuinticInterpolation> interpolation(VKMCreateCrvQuinticInterpolation(
      factory, _configuration, &points, &tangents, &seconds, {code, code}));
  try {
    return interpolation && interpolation->Run() == 0 ? interpolation->GetResult(factory) : nullptr;
  } catch (const VKMError&) {
    return nullptr;
  }
}

VKMCurve* VKMCldEdgeFaceServices::GlobalModification(
    VKMGeoFactory* factory, VKMCurve* curve, const VKMCrvLimits* limits, const VKMMathPoint* start,
    VKMMathVector* startTangent, const VKMMathVector* startSecond, const VKMMathPoint* end,
    VKMMathVector* endTangent, const VKMMathVector* endSecond, double& deviation,
    bool measuresDeviation, int mode, double /*tolerance*/) const {
  if (!factory || !curve || !limits) return nullptr;
  deviation = 0;
  // The caller's own curve comes back with a deviation of 0, so the overload below does not take
  // it for a stray result and remove it.
  if (vkm::edgeface::IsGeneralPCurve(*curve)) return curve;

  const EndConstraint atStart{start, startTangent, startSecond};
  const EndConstraint atEnd{end, endTangent, endSecond};
  // Smoothing runs even with nothing imposed, and leaves the deviation at 0.
  if (mode == kSmooth) {
    return ExtractCurve(SmoothedEdge(factory, _configuration, *curve, *limits, atStart, atEnd));
  }
  if (atStart.IsEmpty() && atEnd.IsEmpty()) return nullptr;

  try {
    const std::unique_ptr<VKMFrFNurbsMultiForm> part(
        MultiForm_ReLimitation(factory, curve, limits));
    if (!part) return nullptr;
    std::vector<double> parameters = part->GetKnotVector()->GetKnots();
    // Knots 0, 0.4 and 1 give three points in `kAdaptThroughKnots`, but only those at 0 and 1 in
    // the other modes.
    if (mode != kAdaptThroughKnots) parameters = {parameters.front(), parameters.back()};

    // An end that is left in place is the curve's own, of which the multiform may be only a fit.
    const VKMMathPoint first = start ? *start : curve->EvalPoint(limits->GetLow());
    const VKMMathPoint last = end ? *end : curve->EvalPoint(limits->GetHigh());
    const VKMMathSetOfPoints points(PointsAt(part->GetShape(), parameters, &first, &last));
    const std::unique_ptr<VKMFrFCurveAdaptation> adaptation(VKMFrFCreateCurveAdaptation(
        factory, &points, parameters, part.get(), kAdaptationSkill, measuresDeviation));
    adaptation->SetEndDerivatives(startTangent, startSecond, endTangent, endSecond);
    if (adaptation->Run() != 0) return nullptr;
    deviation = adaptation->GetDeviation();
    return adaptation->GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
}

VKMEdge* VKMCldEdgeFaceServices::GlobalModification(
    VKMGeoFactory* factory, VKMBody* body, VKMCurve* curve, const VKMCrvLimits* limits,
    const VKMMathPoint* start, VKMMathVector* startTangent, const VKMMathVector* startSecond,
    const VKMMathPoint* end, VKMMathVector* endTangent, const VKMMathVector* endSecond,
    double& deviation, bool measuresDeviation, int mode, double tolerance) const {
  if (!body || !curve || !limits) return nullptr;
  if (mode != kSmooth) {
    VKMCurve* adapted =
        GlobalModification(factory, curve, limits, start, startTangent, startSecond, end,
                           endTangent, endSecond, deviation, measuresDeviation, mode, tolerance);
    // A failed adaptation ends here; smoothing takes over only from one that succeeded and
    // strayed.
    if (!adapted) return nullptr;
    // With a tolerance of 0.01 a deviation of 0.02 is still accepted and 0.04 is not. A tolerance
    // of zero or less accepts every deviation.
    const bool straysTooFar = tolerance > 0 && deviation > kTolerancesBeforeSmoothing * tolerance;
    if (!straysTooFar) return BuildEdge(factory, body, adapted, limits);
    // The adapted curve will belong to no edge, so it is taken out of the factory before the
    // original is smoothed.
    factory->Remove(adapted);
  }
  return SmoothedEdge(factory, _configuration, *curve, *limits, {start, startTangent, startSecond},
                      {end, endTangent, endSecond});
}
