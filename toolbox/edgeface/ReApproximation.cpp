// The operations of VKMCldEdgeFaceServices that replace curves and surfaces by light NURBS.

#include <algorithm>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldTolerance.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"
#include "platform/modeler/splines/fitting/VKMConvertCrvToNurbsCrv.h"
#include "platform/modeler/splines/fitting/VKMCrvFittingToNurbsCrv.h"
#include "platform/modeler/splines/fitting/VKMSurFittingToNurbsSur.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"

namespace {

using namespace vkm::edgeface;

// Below any real distance, so a caller can tell that nothing was measured.
constexpr double kNoDeviation = -1.0;
constexpr int kEdgeDegree = 6;
constexpr int kEdgeSegments = 4;
// The surface fitter is given this share of the caller's tolerance, while `ReApproxCurveUnit`
// passes on the whole.
constexpr double kSurfaceToleranceShare = 0.5;
/// The accuracy of a conversion, as a share of the resolution.
constexpr double kConversionShare = 0.1;

/// The fitters take degrees up to this.
constexpr int kHighestFitDegree = 25;
/// The work of one fit grows with its control points, degrees included, times each degree plus
/// one: a fit takes 1e-5 s to 3e-5 s for each unit here, the most at degree 1. A fit is refused
/// above `kMostFitWork`, and a search fails once its trials would cost more than
/// `kMostSearchWork`: each answers within about 6 seconds.
constexpr double kMostFitWork = 4e5;
// Lower than the limit for one fit: a count that costs between the two ends the search instead of
// being passed over.
constexpr double kMostSearchWork = 2e5;

// Clamps the degree for the estimate alone; the fitters are handed the degree as requested.
int FitDegree(int degree) { return std::min(degree, kHighestFitDegree); }

/// Along one direction of a fit.
double FitWork(int degree, int count) {
  // Degree 6 with 4 segments costs (4 + 6) * 7 = 70. The sum is made in doubles, so large counts
  // cannot overflow.
  const double used = FitDegree(degree);
  return (count + used) * (used + 1);
}

/// Tries `fit(count)`, which writes `result` and `deviation`, from 1 up until the deviation is
/// below the tolerance, and then repeats the best. A count whose fit would cost more than
/// `kMostFitWork`, by `work(count)`, is passed over. A search that spends `kMostSearchWork` before
/// it meets the tolerance fails, as does one without any trial.
template <class Result, class Fit, class Work>
int FitWithBestCount(VKMGeoFactory& factory, double tolerance, int maxCount, Result*& result,
                     double& deviation, const Fit& fit, const Work& work) {
  double best = VKMMathInfinite;
  int bestCount = 0;
  double spent = 0;
  const auto fail = [&] {
    deviation = kNoDeviation;
    return kFailed;
  };
  for (int count = 1; count <= maxCount; ++count) {
    const double cost = work(count);
    // Later counts may be cheaper, so the loop goes on: with degrees of 1 and 1000 patches in all,
    // 1 by 1000 costs 8008 and 31 by 32 costs 4224.
    if (cost > kMostFitWork) continue;
    if (spent + cost > kMostSearchWork) return fail();
    spent += cost;
    if (fit(count) != kDone) return fail();
    // A trial's result leaves the factory at once, so trials do not pile up, and `result` is
    // nulled so that a failure cannot hand back a removed object.
    factory.Remove(std::exchange(result, nullptr));
    // Strict, so that of equal deviations the smaller count is kept.
    if (deviation < best) {
      best = deviation;
      bestCount = count;
    }
    if (best < tolerance) break;
  }
  // The best is fitted again because its trial was removed, and this repeat is not counted in the
  // work. `kDone` does not promise the tolerance: deviations of 0.5, 0.02 and 0.03 against 0.01
  // bring back count 2 with 0.02.
  return bestCount > 0 ? fit(bestCount) : fail();
}

template <class Kind>
bool LiesOn(const VKMEdge* edge) {
  return edge && dynamic_cast<const Kind*>(edge->GetFirstCurve());
}

}  // namespace

// The caller owns the multiform. A NURBS curve, also one wrapped in a `VKMSimCurve`, is taken
// directly between the limits; other curves are converted, or fitted where the limits exceed their
// own.
VKMFrFNurbsMultiForm* VKMCldEdgeFaceServices::MultiForm_ReLimitation(
    VKMGeoFactory* factory, const VKMCurve* curve, const VKMCrvLimits* limits) const {
  if (!factory || !curve || !limits) return nullptr;
  if (vkm::edgeface::IsGeneralPCurve(*curve)) return nullptr;

  const auto* edgeCurve = dynamic_cast<const VKMSimCurve*>(curve);
  const VKMCurve* designated = edgeCurve ? edgeCurve->GetCurve() : curve;
  if (const auto* nurbs = dynamic_cast<const VKMNurbsCurve*>(designated))
    return new VKMFrFNurbsMultiForm(_configuration, *nurbs, limits);

  // Beyond the curve's limits, as across the start of a circle, its conversion is not the curve.
  const VKMCrvLimits& own = curve->GetLimits();
  if (!own.Contains(limits->GetLow()) || !own.Contains(limits->GetHigh())) {
    // With a resolution of 0.001 the fit must stay within 0.0001, and is dropped otherwise.
    const double tolerance = kConversionShare * factory->GetResolution();
    const auto fitting = VKMRef<VKMCrvFittingToNurbsCrv>::Adopt(
        VKMPGMCreateCrvFittingToNurbsCrv(factory, _configuration, curve, *limits, tolerance));
    if (fitting->Run() != 0 || fitting->GetMaxDeviation() > tolerance) return nullptr;
    return fitting->GetMultiForm().release();
  }

  const std::unique_ptr<VKMConvertCrvToNurbsCrv> converter(
      VKMPGMCreateConvertCrvToNurbsCrv(factory, curve));
  if (converter->Run() != 0) return nullptr;
  auto multiForm = converter->GetMultiForm();
  // The conversion is made without the limits, so the multiform is cut to them afterwards.
  multiForm->ReLimit(limits->GetLow(), limits->GetHigh());
  return multiForm.release();
}

// `factory` and `curve` must not be null; `ReApproxCurveOptim` tests them before it calls. A
// result beyond the tolerance is still `kDone`, so `deviation` has to be compared.
int VKMCldEdgeFaceServices::ReApproxCurveUnit(VKMGeoFactory* factory, double tolerance, int degree,
                                              int segments, const VKMCurve* curve,
                                              const VKMCrvLimits& limits, VKMCurve*& result,
                                              double& deviation, bool /*isForced*/) const {
  result = nullptr;
  deviation = kNoDeviation;
  if (degree < 1 || segments < 1 || FitWork(degree, segments) > kMostFitWork) return kFailed;
  const auto fitting = VKMRef<VKMCrvFittingToNurbsCrv>::Adopt(
      VKMPGMCreateCrvFittingToNurbsCrv(factory, _configuration, curve, limits, tolerance));
  if (!fitting) return kFailed;
  fitting->SetDegree(degree);
  fitting->SetSegmentCount(segments);
  fitting->Run();
  deviation = fitting->GetMaxDeviation();
  result = fitting->GetResult();
  return result ? kDone : kFailed;
}

int VKMCldEdgeFaceServices::ReApproxCurveOptim(VKMGeoFactory* factory, double tolerance, int degree,
                                               int maxSegments, const VKMCurve* curve,
                                               const VKMCrvLimits& limits, VKMCurve*& result,
                                               double& deviation, bool isForced) const {
  result = nullptr;
  deviation = kNoDeviation;
  if (!factory || !curve || maxSegments < 1 ||
      maxSegments > VKMCrvFittingToNurbsCrv::kMaxSegmentCount) {
    return kFailed;
  }
  // A `VKMPCircle` is approximated even when its arcs are few enough to pass the next test.
  isForced = isForced || dynamic_cast<const VKMPCircle*>(curve);
  // A curve with few enough arcs is kept: the status tells so, with a null result and a deviation
  // of 0.
  if (!isForced && curve->GetNumberOfArcs() <= maxSegments) {
    deviation = 0;
    return kNotApproximated;
  }
  const auto fit = [&](int segments) {
    return ReApproxCurveUnit(factory, tolerance, degree, segments, curve, limits, result, deviation,
                             isForced);
  };
  return FitWithBestCount(*factory, tolerance, maxSegments, result, deviation, fit,
                          [&](int segments) { return FitWork(degree, segments); });
}

int VKMCldEdgeFaceServices::ReApproxEdgeOptim(VKMGeoFactory* factory, double tolerance, int degree,
                                              int maxSegments, const VKMEdge* edge,
                                              VKMEdge*& newEdge, double& deviation, VKMBody*& body,
                                              bool isForced) const {
  newEdge = nullptr;
  deviation = kNoDeviation;
  if (!factory || !edge || !edge->GetFirstCurve()) return kFailed;
  VKMCurve* curve = nullptr;
  // A curve that was light enough already comes out as `kFailed` too, told apart by a deviation of
  // 0.
  if (ReApproxCurveOptim(factory, tolerance, degree, maxSegments, edge->GetFirstCurve(),
                         edge->GetLimits(), curve, deviation, isForced) != kDone)
    return kFailed;
  // Written as a negation so that a NaN deviation is refused as well. The refused curve is
  // removed, and `deviation` still tells how far it strayed.
  if (!(deviation <= tolerance)) {
    factory->Remove(curve);
    return kNotApproximated;
  }
  // A body is made only for a caller who brings none, and only once there is a curve to put in it,
  // so several edges can share one body.
  if (!body) body = factory->CreateBody();
  newEdge = BuildEdge(factory, body, curve);
  return kDone;
}

VKMEdge* VKMCldEdgeFaceServices::ReApproxEdgeCircle(VKMGeoFactory* factory, VKMBody*& body,
                                                    const VKMEdge* edge) const {
  return LiesOn<VKMPCircle>(edge) ? ReApproxEdgeOnSurface(factory, body, edge) : nullptr;
}

VKMEdge* VKMCldEdgeFaceServices::ReApproxEdgeOnSurface(VKMGeoFactory* factory, VKMBody*& body,
                                                       const VKMEdge* edge) const {
  if (!LiesOn<VKMPCurve>(edge)) return nullptr;
  VKMEdge* newEdge = nullptr;
  double deviation = 0;
  // Forced, since a curve of up to 4 arcs would otherwise be refused as light enough. The status
  // is dropped because a null `newEdge` says the same.
  ReApproxEdgeOptim(factory, VKMCldTolerance::ResolutionG0(factory), kEdgeDegree, kEdgeSegments,
                    edge, newEdge, deviation, body, true);
  return newEdge;
}

int VKMCldEdgeFaceServices::ReApproxSurfaceUnit(VKMGeoFactory* factory, double tolerance,
                                                int degreeU, int degreeV, int patchesU,
                                                int patchesV, const VKMSurface* surface,
                                                VKMSurface*& result, double& deviation) const {
  result = nullptr;
  deviation = kNoDeviation;
  // The work is the product of both directions: degree 5 with 4 patches each way costs 54 * 54 =
  // 2916.
  if (!factory || !surface || degreeU < 1 || degreeV < 1 || patchesU < 1 || patchesV < 1 ||
      FitWork(degreeU, patchesU) * FitWork(degreeV, patchesV) > kMostFitWork) {
    return kFailed;
  }
  const auto fitting = VKMRef<VKMSurFittingToNurbsSur>::Adopt(VKMPGMCreateSurFittingToNurbsSur(
      factory, _configuration, surface, surface->GetLimits(), kSurfaceToleranceShare * tolerance));
  fitting->SetDegreeU(degreeU);
  fitting->SetPatchCountU(patchesU);
  fitting->SetDegreeV(degreeV);
  fitting->SetPatchCountV(patchesV);
  fitting->Run();
  deviation = fitting->GetMaxDeviation();
  result = fitting->GetResult();
  return result ? kDone : kFailed;
}

int VKMCldEdgeFaceServices::ReApproxSurfaceOptim(VKMGeoFactory* factory, double tolerance,
                                                 int degree, int maxPatches,
                                                 const VKMSurface* surface, VKMSurface*& result,
                                                 double& deviation) const {
  result = nullptr;
  deviation = kNoDeviation;
  if (!factory || !surface) return kFailed;
  const VKMKnotVector* alongU = surface->GetKnotVector(0);
  const VKMKnotVector* alongV = surface->GetKnotVector(1);
  if (!alongU || !alongV || maxPatches < 1 || maxPatches > VKMSurFittingToNurbsSur::kMaxPatchTotal)
    return kFailed;
  // Both the patch count and the degrees must be low already: 2 by 3 arcs of degree 5 pass at 6
  // patches and degree 5, but not at degree 4.
  if (alongU->GetNumberOfArcs() * alongV->GetNumberOfArcs() <= maxPatches &&
      std::max(alongU->GetDegree(), alongV->GetDegree()) <= degree) {
    deviation = 0;
    return kNotApproximated;
  }
  // The fit is not asked for more than the surface's own degree in either direction.
  const int degreeU = std::min(alongU->GetDegree(), degree);
  const int degreeV = std::min(alongV->GetDegree(), degree);
  // The search varies the split, not the total: of 10 patches, 3 along U leave 3 along V, by
  // integer division. `patchesU` stays at or below `maxPatches`, so at least one remains.
  const auto fit = [&](int patchesU) {
    return ReApproxSurfaceUnit(factory, tolerance, degreeU, degreeV, patchesU,
                               maxPatches / patchesU, surface, result, deviation);
  };
  return FitWithBestCount(
      *factory, tolerance, maxPatches, result, deviation, fit, [&](int patchesU) {
        return FitWork(degreeU, patchesU) * FitWork(degreeV, maxPatches / patchesU);
      });
}
