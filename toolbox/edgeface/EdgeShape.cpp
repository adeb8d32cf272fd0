/*
 * Samples an edge's curve, in one operation to find a place where the tangent turns sharply and in
 * the other to list curvature vectors and their maximum. Both get the curve through `ExtractCurve`
 * and give up on a missing one before they touch an output. The overload with a reference point
 * forwards to the one without.
 */
#include "VKMCldEdgeFaceServices.h"
#include "platform/modeler/measure/VKMLocalAnalysis1D.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"
#include "toolbox/edgeface/EdgeSampling.h"

using namespace vkm::edgeface;

namespace {

constexpr int kFoldIntervals = 100;
constexpr double kFoldDegrees = 90;

}  // namespace

int VKMCldEdgeFaceServices::CheckEdge(const VKMEdge* edge, VKMMathPoint& fold) const {
  const VKMCurve* curve = ExtractCurve(edge);
  if (!curve) return 0;
  const VKMCrvLimits limits = edge->GetLimits();
  vkm::CurveJet previous = curve->Eval(limits.GetLow());
  for (int i = 1; i <= kFoldIntervals; ++i) {
    const vkm::CurveJet sample = curve->Eval(limits.At(static_cast<double>(i) / kFoldIntervals));
    // A sample on the very cusp has no tangent, so its neighbours are compared.
    if (sample.first.IsZero()) continue;
    // Only neighbouring samples are compared, so a bend of 100 degrees spread over many samples
    // passes, while the same turn within one interval, a hundredth of the limits, is a fold.
    if (previous.first.AngleTo(sample.first) > kFoldDegrees) {
      // The turn lies somewhere between the two samples, so the midpoint is an estimate; `fold`
      // stays untouched when the answer is 0.
      fold = Midpoint(previous.point, sample.point);
      return 1;
    }
    previous = sample;
  }
  return 0;
}

int VKMCldEdgeFaceServices::CourbureOnEdge(const VKMEdge* edge, double step,
                                           VKMRawColldouble& points, VKMRawColldouble& vectors,
                                           double* /*reserved*/, double* maximum,
                                           int* maximumIndex) const {
  VKMCurve* curve = ExtractCurve(edge);
  if (!curve) return kMissingInput;
  const std::vector<double> parameters = SampleParameters(*edge, edge->CalcLength(), step);
  SampleRecorder recorder(points, vectors, maximum, maximumIndex);
  try {
    const auto analysis = VKMRef<VKMLocalAnalysis1D>::Adopt(
        VKMHWBCreateLocalAnalysis1D(_configuration, curve, edge->GetStartParam()));
    for (const double parameter : parameters) {
      analysis->SetParam(parameter);
      // The vector is negated to point away from the centre of curvature, and both curvature
      // readings hold for the parameter set just before.
      recorder.Add(curve->EvalPoint(parameter), -analysis->GetCurvatureVector(),
                   analysis->GetCurvature());
    }
  } catch (const VKMError&) {
    // The samples made so far are the result.
  }
  return kDone;
}

int VKMCldEdgeFaceServices::CourbureOnEdge(const VKMEdge* edge, const VKMMathPoint& /*reference*/,
                                           double step, VKMRawColldouble& points,
                                           VKMRawColldouble& vectors, double* reserved,
                                           double* maximum, int* maximumIndex) const {
  return CourbureOnEdge(edge, step, points, vectors, reserved, maximum, maximumIndex);
}
