// The operations of VKMBvqAlgoServices that build bodies, convert curves and extend surfaces.

#include "VKMBvqAlgoServices.h"
#include "VKMCldTolerance.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopCreateDomains.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/splines/fitting/VKMCrvFittingToNurbsCrv.h"
#include "platform/modeler/surfaces/SurfaceExtension.h"
#include "platform/topology/Topology.h"

namespace {

constexpr double kPercent = 100;
// Extrapolation leaves out a side that would shrink by more than this.
constexpr double kLargestShrinkPercent = 99;

VKMBody* BodyOfCells(VKMGeoFactory& factory, const VKMListPtrVKMCell& cells) {
  VKMRawCollint orientations;
  // The builder expects one orientation per cell; marked unknown, the senses are left for it to
  // settle.
  orientations.Resize(cells.Size(), vkm::kUnknownOrientation);
  VKMTopData data(vkm::MakeRef<VKMSoftwareConfiguration>());
  VKMListPtrVKMDomain domains;
  VKMBody* body = factory.CreateBody();
  const auto builder = VKMRef<VKMTopCreateDomains>::Adopt(
      VKMCreateTopCreateDomains(body, cells, orientations, domains, &data));
  builder->SetFreezeMode(VKMTopOperator::kFreezeOff);
  builder->Run();
  return body;
}

}  // namespace

VKMBody* VKMBvqAlgoServices::CreateBodyFromFace(VKMFace* face) {
  return face && face->GetFactory() ? BodyOfCells(*face->GetFactory(), {face}) : nullptr;
}

// Only the cells of the wire are handed on. The orientation stored with each use is left behind,
// and BodyOfCells passes all of them as unknown.
VKMBody* VKMBvqAlgoServices::CreateBodyFromWire(VKMGeoFactory* factory, VKMWire* wire) {
  if (!factory || !wire) return nullptr;
  VKMListPtrVKMCell cells;
  for (const auto& use : wire->GetCells()) cells.Append(use.cell);
  return BodyOfCells(*factory, cells);
}

VKMBody* VKMBvqAlgoServices::CreateEdgeFromBody(VKMGeoFactory* factory, VKMEdge* edge) {
  return VKMTopTools::CreateBodyMonoWireMonoEdge(edge, factory);
}

VKMEdge* VKMBvqAlgoServices::CreateEdgeFromCurve(VKMGeoFactory* factory, VKMCurve* curve) {
  return VKMTopTools::CreateEdgeFromCurve(factory, curve);
}

// Fits a spline over the curve's current limits, within the factory's G0 resolution. Success is
// judged by the result alone, so `nurbs` is null whenever the answer is false.
bool VKMBvqAlgoServices::ConvertAnyCurveToNurbs(VKMGeoFactory* factory, VKMTopData* data,
                                                VKMCurve* curve, VKMNurbsCurve*& nurbs,
                                                int segmentCount, int degree) {
  nurbs = nullptr;
  if (!factory || !curve || !data || !data->GetSoftwareConfiguration()) return false;
  const auto fitting = VKMRef<VKMCrvFittingToNurbsCrv>::Adopt(
      VKMPGMCreateCrvFittingToNurbsCrv(factory, data->GetSoftwareConfiguration(), curve,
                                       curve->GetLimits(), VKMCldTolerance::ResolutionG0(factory)));
  fitting->SetSegmentCount(segmentCount);
  fitting->SetDegree(degree);
  fitting->Run();
  nurbs = fitting->GetResult();
  return nurbs != nullptr;
}

bool VKMBvqAlgoServices::ConvertPCurveToNurbs(VKMGeoFactory* factory, VKMTopData* data,
                                              VKMEdge* edge, VKMEdge*& newEdge, int segmentCount,
                                              int degree) {
  newEdge = nullptr;
  if (!factory || !edge || !data || !data->GetSoftwareConfiguration()) return false;
  // An edge without a curve has nothing to convert and counts as success, so callers must expect
  // true together with a null `newEdge`.
  if (!edge->GetCurve()) return true;
  VKMNurbsCurve* nurbs = nullptr;
  if (!ConvertAnyCurveToNurbs(factory, data, edge->GetFirstCurve(), nurbs, segmentCount, degree))
    return false;
  newEdge = CreateEdgeFromCurve(factory, nurbs);
  return true;
}

// Widens the surface by `percent` of its span on each side, not in total: a plane with U from 0 to
// 200 and 10 percent gets a `du` of 20 and runs from -20 to 220. Returns 0 only for refused
// arguments.
int VKMBvqAlgoServices::Extrapol(VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration,
                                 VKMSurface* surface, double percent) {
  // The negated range test also refuses NaN.
  if (!factory || !configuration || !surface || !(percent > 0 && percent < VKMMathInfinite))
    return 0;

  const bool isPlane = dynamic_cast<VKMPlane*>(surface) != nullptr;
  // A plane grows from its current limits, any other surface from its maximum limits, whatever
  // part of it is in use at the moment.
  const VKMSurLimits limits = isPlane ? surface->GetLimits() : surface->GetMaxLimits();
  const double du = limits.GetRangeU().GetSpan() * percent / kPercent;
  const double dv = limits.GetRangeV().GetSpan() * percent / kPercent;
  if (isPlane) {
    const VKMSurParam low(limits.GetLow().GetU() - du, limits.GetLow().GetV() - dv);
    const VKMSurParam high(limits.GetHigh().GetU() + du, limits.GetHigh().GetV() + dv);
    surface->SetLimits({low, high});
    return 1;
  }
  // Callers read 1 as "processed": an extension that cannot be made leaves the maximum limits as
  // they were, and they become current all the same.
  try {
    const auto extrapolation =
        VKMRef<VKMExtrapolation>::Adopt(VKMPGMCreateExtrapolation(factory, surface, {du, dv}));
    if (extrapolation) extrapolation->Run();
  } catch (const VKMError&) {
  }
  // Read again after the run, because a successful extension has moved the maximum limits.
  surface->SetLimits(VKMSurLimits(surface->GetMaxLimits()));
  return 1;
}

// Extends the four sides in turn, the two low ones first; a negative fraction shrinks the surface.
// A fraction of 0.1 gives `low` 10 and `high` about 8.26.
void VKMBvqAlgoServices::Extrapolation(VKMNurbsSurface* surface, double fraction) {
  if (!surface) return;
  // The high sides are measured on a range that the low sides have widened already.
  const double low = fraction * kPercent;
  // A fraction of -1 makes the divisor 0. `low` is then -100 and `high` minus infinity, and the
  // check in the loop skips all four sides.
  const double ofWidened = (2 * low + kPercent) / (low + kPercent) * kPercent - kPercent;
  const double high = kPercent * ofWidened / (low + kPercent);
  // Each pair is the middle of one side, as fractions of the current limits: 0.5 and 0 is the
  // middle of the low V side, 1 and 0.5 that of the high U side.
  const struct {
    double u, v, percent;
  } sides[] = {{0.5, 0, low}, {0, 0.5, low}, {0.5, 1, high}, {1, 0.5, high}};

  // The side and percentage given here are only starting values, which the loop replaces before
  // each run.
  const auto extend = VKMRef<VKMSurParametricExtend>::Adopt(
      VKMPGMCreateSurParametricExtend(surface, surface->GetLimits().At(0.5, 0), low));
  for (const auto& side : sides) {
    if (side.percent == 0 || side.percent < -kLargestShrinkPercent) continue;
    // The limits are read anew at each turn, as the previous run has moved them and an earlier
    // point might no longer lie on the border.
    extend->SetSide(surface->GetLimits().At(side.u, side.v));
    extend->SetPercentage(side.percent);
    extend->Run();
  }
}
