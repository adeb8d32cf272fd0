/*
 * Wraps edges and faces into bodies, builds edges from curves, takes curves, edges and surfaces
 * back out of the topology, and measures distances between points and segments. Most calls test
 * their pointers first and answer null, 0 or a status instead of throwing. The shorter overloads
 * prepare arguments and hand over to the longer ones, so the checks sit in one place. The
 * configuration set up by the constructor is the only state involved.
 */
#include "VKMCldEdgeFaceServices.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMDomain.h"
#include "platform/topology/VKMFace.h"
#include "toolbox/SegmentFoot.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"

VKMCldEdgeFaceServices::VKMCldEdgeFaceServices(VKMSoftwareConfiguration* configuration)
    : _configuration(configuration) {
  // A default configuration replaces a missing one, so the member is set for the operations that
  // pass it on, such as `DeviationEdgeEdge`.
  if (!_configuration) _configuration = vkm::MakeRef<VKMSoftwareConfiguration>();
}

VKMCldEdgeFaceServices::~VKMCldEdgeFaceServices() = default;

VKMBody* VKMCldEdgeFaceServices::BodyEdge(VKMGeoFactory* factory, VKMEdge* edge) {
  return VKMTopTools::CreateBodyMonoWireMonoEdge(edge, factory);
}

// The body is a shell made of this one face, used in its forward sense.
VKMBody* VKMCldEdgeFaceServices::BodyFace(VKMGeoFactory* factory, VKMFace* face) {
  return factory && face ? vkm::BuildShellBody(*factory, {{face, vkm::kForward}}) : nullptr;
}

VKMEdge* VKMCldEdgeFaceServices::BuildEdge(VKMGeoFactory* factory, VKMBody* body,
                                           VKMCurve* curve) const {
  // The null test must come first, since the limits are read from the curve. The edge then covers
  // the curve's whole range.
  return curve ? BuildEdge(factory, body, curve, &curve->GetLimits()) : nullptr;
}

VKMEdge* VKMCldEdgeFaceServices::BuildEdge(VKMGeoFactory* factory, VKMBody* body, VKMCurve* curve,
                                           const VKMCrvLimits* limits) const {
  // Infinite limits are refused, as is a curve that belongs to no factory. Factory and body are
  // preconditions here; the edge itself is made from the curve and its limits.
  if (!factory || !body || !curve || !curve->GetFactory() || !limits || !limits->IsFinite()) {
    return nullptr;
  }
  return vkm::BuildEdge(*curve, *limits);
}

VKMCurve* VKMCldEdgeFaceServices::ExtractCurve(const VKMEdge* edge, short* orientation) const {
  // `GetCurve` serves as a test and fills in the orientation, while the curve handed back is the
  // edge's first one. For a null edge the orientation is left untouched.
  return edge && edge->GetCurve(orientation) ? edge->GetFirstCurve() : nullptr;
}

// Looks at the first domain of the face and at no other. The edges are added behind those already
// in the list, and the number returned counts the new ones alone.
int VKMCldEdgeFaceServices::ExtractEdgeFace(const VKMFace* face, VKMListPtrVKMEdge& edges) const {
  const VKMDomain* loop = face ? face->GetDomain(1) : nullptr;
  if (!loop) return 0;
  const VKMListPtrVKMEdge found(loop->GetAllEdges());
  edges.Append(found);
  return found.Size();
}

int VKMCldEdgeFaceServices::GetPCurveAndSurfaceOnCurve(VKMCurve* curve, VKMPCurve*& pcurve,
                                                       VKMSurface*& surface) {
  // Both outputs are written before any return, so they are null whenever the curve is missing or
  // does not lie on a surface. A cast of a null curve simply gives null.
  pcurve = dynamic_cast<VKMPCurve*>(curve);
  surface = pcurve ? pcurve->GetSurface() : nullptr;
  if (!curve) return kNoCurve;
  if (!pcurve) return kSpaceCurve;
  return vkm::edgeface::IsGeneralPCurve(*curve) ? kGeneralPCurve : kLineOrCircleOnPlane;
}

int VKMCldEdgeFaceServices::GetPCurveAndSurfaceOnEdge(const VKMEdge* edge, VKMPCurve*& pcurve,
                                                      VKMSurface*& surface) {
  // An edge that is null ends up as `kNoCurve`, like an edge without a curve.
  return GetPCurveAndSurfaceOnCurve(edge ? edge->GetFirstCurve() : nullptr, pcurve, surface);
}

double VKMCldEdgeFaceServices::Dist2_Point_Segment(const double* point, const double* start,
                                                   const double* end, double* foot,
                                                   double& parameter, bool clamp) const {
  const vkm::SegmentFoot found =
      vkm::FootOnSegment(VKMMathPoint(point), VKMMathPoint(start), VKMMathPoint(end));
  if (foot) found.point.CopyTo(foot);
  parameter = found.parameter;
  // Without `clamp`, a foot outside the segment gives 0, the same number as a point lying on the
  // segment. The foot and the parameter are written in both cases, so `parameter` is what tells
  // them apart.
  return found.IsOutside() && !clamp ? 0.0 : found.squareDistance;
}

double VKMCldEdgeFaceServices::Dist2_Point_Segment(const double* point, const double* start,
                                                   const double* end, bool clamp) const {
  double parameter = 0;
  return Dist2_Point_Segment(point, start, end, nullptr, parameter, clamp);
}

// No root is taken: (0, 0, 0) and (1, 2, 2) give 9, not 3.
double VKMCldEdgeFaceServices::Dist_Carre_3D_d(const double* first, const double* second) const {
  return VKMMathPoint(first).SquareDistanceTo(VKMMathPoint(second));
}

float VKMCldEdgeFaceServices::Dist_Carre_3D_f(const float* first, const float* second) const {
  return VKMMathPointf(first).SquareDistanceTo(VKMMathPointf(second));
}
