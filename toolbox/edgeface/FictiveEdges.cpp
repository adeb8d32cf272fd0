// The operations of VKMCldEdgeFaceServices that re-knot drawn edges and recognise existing ones.

#include <algorithm>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/splines/fitting/VKMNurbsCurveTools.h"
#include "platform/topology/Topology.h"

// Rebuilds the body's NURBS edges with simple interior knots and returns the body of the last one
// built, or null if there was none. An edge without a curve ends the walk, whereas one on another
// kind of curve is skipped.
VKMBody* VKMCldEdgeFaceServices::SetMultiplicityForFictive(const VKMBody* body,
                                                           VKMSoftwareConfiguration* configuration,
                                                           VKMGeoFactory_var factory) {
  if (!body || !factory) return nullptr;
  VKMBody* last = nullptr;
  for (const VKMEdge* edge : body->GetAllEdges()) {
    if (!edge->GetCurve()) break;
    const auto* curve = dynamic_cast<const VKMNurbsCurve*>(edge->GetFirstCurve());
    if (!curve) continue;

    VKMKnotVector knots = *curve->GetKnotVector();
    // Ranks count from 1, and the first and last knots keep their multiplicity: of 4 knots, ranks
    // 2 and 3 are set to 1. The changes are made to a copy, which the tools receive below.
    for (int rank = 2; rank < knots.GetNumberOfKnots(); ++rank) knots.SetKnotMultiplicity(rank, 1);
    const auto tools = VKMRef<VKMNurbsCurveTools>::Adopt(
        VKMPGMCreateNurbsCurveTools(factory, configuration, curve));
    tools->SetKnotVector(knots);
    tools->Run();
    last = BodyEdge(factory, VKMPGMTopTools::CreateEdgeFromCurve(factory, tools->GetResult()));
  }
  return last;
}

bool VKMCldEdgeFaceServices::TheEdgeIsOnTheFace(VKMCell* edgeCell, const VKMCell* faceCell) {
  auto* edge = dynamic_cast<VKMEdge*>(edgeCell);
  const auto* face = dynamic_cast<const VKMFace*>(faceCell);
  if (!edge || !face) return false;
  if (edge->IsBounding(face) ||
      std::ranges::count(edge->GetCurvesOnFaces(), face, &VKMEdge::CurveOnFace::face) > 0)
    return true;

  // This test has a side effect: geometry gathered for the face is stored on the edge.
  VKMPCurve* gathered = edge->GetGeometryOnFace(face);
  if (gathered) edge->SetGeometryOnFace(face, gathered);
  return gathered != nullptr;
}

bool VKMCldEdgeFaceServices::TheseEdgeAreTheSame(const VKMVertex* from, const VKMVertex* to,
                                                 short orientation, const VKMEdgeCurve* curve,
                                                 const VKMEdge* edge) {
  if (!edge || !curve || edge->GetCurve() != curve) return false;
  // Orientation 1 from A to B matches an edge of orientation -1 that starts at B and ends at A.
  if (orientation != edge->GetOrientation()) std::swap(from, to);
  return from == edge->GetStartVertex() && to == edge->GetEndVertex();
}
