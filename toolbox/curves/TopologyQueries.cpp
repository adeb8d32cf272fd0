// The queries of VKMBvqAlgoServices on edges, faces and bodies.

#include <memory>

#include "VKMBvqAlgoServices.h"
#include "VKMCldTolerance.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/measure/EdgeMeasures.h"
#include "platform/topology/Topology.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"

VKMListPtrVKMEdge VKMBvqAlgoServices::GetEdgeListFromBody(VKMBody* body) {
  return body ? VKMListPtrVKMEdge(body->GetAllEdges()) : VKMListPtrVKMEdge();
}

VKMListPtrVKMEdge VKMBvqAlgoServices::GetEdgeListFromBody(VKMBody* body, int& domainCount) {
  domainCount = body ? body->GetNbDomains() : 0;
  return GetEdgeListFromBody(body);
}

VKMListPtrVKMFace VKMBvqAlgoServices::GetFaceListFromBody(VKMBody* body) {
  return body ? VKMListPtrVKMFace(body->GetAllFaces()) : VKMListPtrVKMFace();
}

VKMListPtrVKMFace VKMBvqAlgoServices::GetFaceListFromBody(VKMBody* body, int& domainCount) {
  domainCount = body ? body->GetNbDomains() : 0;
  return GetFaceListFromBody(body);
}

// The list is emptied before the edge is checked, so a failure leaves it empty rather than holding
// an earlier edge's curves. S_OK with an empty list means that none of the edge's curves is a
// VKMPCurve.
HRESULT VKMBvqAlgoServices::GetPCurves(VKMEdge* edge, VKMListPtrVKMPCurve& curves) {
  curves.RemoveAll();
  if (!edge || !edge->GetCurve()) return E_FAIL;
  for (VKMCurve* curve : edge->GetCurve()->GetCurves()) {
    if (auto* onSurface = dynamic_cast<VKMPCurve*>(curve)) curves.Append(onSurface);
  }
  return S_OK;
}

// Only domain 1 of the face is read, so edges of its other domains do not appear. The two lists
// run in parallel, the curve at a rank belonging to the edge at the same rank. A null argument
// fails before the lists are cleared and leaves their contents alone.
HRESULT VKMBvqAlgoServices::GetPCurves(VKMSoftwareConfiguration* configuration, VKMFace* face,
                                       VKMListPtrVKMPCurve& curves, VKMListPtrVKMEdge& edges) {
  if (!configuration || !face) return E_FAIL;
  curves.RemoveAll();
  edges.RemoveAll();
  const VKMDomain* loop = face->GetDomain(1);
  if (!loop) return E_FAIL;
  for (VKMEdge* edge : loop->GetAllEdges()) {
    edges.Append(edge);
    curves.Append(VKMPGMTopologicalBasic::GetGeometryOn(configuration, edge, face));
  }
  return S_OK;
}

// One vertex equals itself even without a point; two different ones need a point each. Being
// within a tolerance does not carry over: A may match B and B match C while A and C are too far
// apart.
bool VKMBvqAlgoServices::SameVertex(VKMVertex* first, VKMVertex* second) {
  if (!first || !second) return false;
  if (first == second) return true;
  return first->GetPoint() && second->GetPoint() &&
         first->GetPosition().DistanceTo(second->GetPosition()) <=
             VKMCldTolerance::ResolutionG0(first->GetFactory());
}

bool VKMBvqAlgoServices::EvalMiddle(VKMEdge* edge, VKMMathPoint& middle) {
  return VKMTopTools::EvalMiddle(edge, middle);
}

HRESULT VKMBvqAlgoServices::GetEdgeMainPoints(VKMEdge* edge, int side, VKMMathPoint& first,
                                              VKMMathPoint& second, VKMMathPoint& middle) {
  if (!edge || !edge->GetCurve()) return E_FAIL;
  const VKMCrvLimits limits = edge->GetLimits();
  first = edge->EvalPoint(limits.GetLow());
  second = edge->EvalPoint(limits.GetHigh());
  // Only the ends trade places for a side of 1 or more; the middle is the same either way.
  if (side >= 1) std::swap(first, second);
  middle = edge->EvalMiddle();
  return S_OK;
}

// The value of where picks 0 for the start, 1 for the end and 2 for the middle. With limits 2 to
// 6, 2 gives parameter 4, and 1 gives 6 pulled back to just below 6. The result is the first
// derivative as evaluated, not normalized here.
HRESULT VKMBvqAlgoServices::GetEdgeMainTgt(VKMEdge* edge, int where, VKMMathVector& tangent) {
  constexpr double kFractions[] = {0, 1, 0.5};
  if (!edge || !edge->GetCurve() || where < 0 || where >= std::ssize(kFractions)) return E_FAIL;
  // An edge that ends at a corner of its curve has the derivative of its own side.
  const VKMCrvLimits limits = edge->GetLimits();
  tangent = edge->EvalFirstDeriv(std::min(limits.At(kFractions[where]), vkm::JustBelow(limits)));
  return S_OK;
}

// End pairs are tried in the order start-start, start-end, end-start, end-end, and the first that
// meets decides the angle, so edges that touch at both ends report one of the two. The angle stays
// 0 with E_FAIL when no ends meet.
HRESULT VKMBvqAlgoServices::GetEdgesTgt(VKMGeoFactory* factory,
                                        VKMSoftwareConfiguration* configuration, VKMEdge* first,
                                        VKMEdge* second, double& angle) {
  angle = 0;
  if (!first || !second || !first->GetCurve() || !second->GetCurve()) return E_FAIL;
  const std::unique_ptr<VKMTopMathEvalToolKit> toolKit(
      VKMPGMCreateTopMathEvalToolKit(factory, configuration));
  if (!toolKit) return E_FAIL;

  const double resolution = VKMCldTolerance::ResolutionG0(factory);
  for (const auto& end : {toolKit->EvalStart(*first), toolKit->EvalEnd(*first)}) {
    for (const auto& other : {toolKit->EvalStart(*second), toolKit->EvalEnd(*second)}) {
      if (end.point.DistanceTo(other.point) < resolution) {
        angle = end.tangent.AngleTo(other.tangent);
        return S_OK;
      }
    }
  }
  return E_FAIL;
}
