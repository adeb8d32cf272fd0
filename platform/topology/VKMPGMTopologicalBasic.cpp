#include "platform/topology/VKMPGMTopologicalBasic.h"

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/geometry/measure/CurveProjection.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Topology.h"

namespace {

bool HaveGeometry(const VKMEdge* edge, const VKMFace* face) {
  return edge && face && edge->GetCurve() && face->GetSurface();
}

VKMPCurve* FindOrProject(const VKMEdge& edge, const VKMFace& face, double maxDistance) {
  if (VKMPCurve* known = edge.GetGeometryOnFace(&face)) return known;
  vkm::ProjectionSettings settings;
  settings.maxDistance = maxDistance;
  return vkm::CreateProjectedPCurve(*edge.GetCurve(), edge.GetLimits(), *face.GetSurface(),
                                    settings);
}

/// The polygon through the feet of samples, for an edge whose projection is not continuous.
VKMPCurve* JoinFeet(const VKMEdge& edge, VKMSurface& surface) {
  constexpr int kSegments = 64;
  const VKMCrvLimits limits = edge.GetLimits();
  if (!(limits.GetSpan() > 0) || !surface.GetFactory()) return nullptr;
  vkm::SurfaceDistance distance(surface, surface.GetMaxLimits());
  std::vector<VKMMathPoint> feet;
  std::optional<VKMSurParam> previous;
  for (int i = 0; i <= kSegments; ++i) {
    const auto foot = distance.Nearest(edge.EvalPoint(limits.At(double(i) / kSegments)), previous);
    if (!foot) return nullptr;
    previous = previous ? surface.WrapNear(foot->parameter, *previous) : foot->parameter;
    feet.push_back(vkm::ToTracePoint(*previous));
  }
  const vkm::NurbsCurveData trace(VKMKnotVector(1, false, kSegments, limits), feet);
  return surface.GetFactory()->CreatePCurve(&surface, trace, limits);
}

VKMCrvParam ParamOf(const VKMVertex& vertex, const VKMEdge& edge) {
  if (&vertex == edge.GetStartVertex()) return edge.GetStartParam();
  if (&vertex == edge.GetEndVertex()) return edge.GetEndParam();
  return vkm::CurveDistance(*edge.GetCurve(), edge.GetLimits()).To(vertex.GetPosition()).parameter;
}

}  // namespace

VKMPCurve* VKMPGMTopologicalBasic::GetGeometryOn(const VKMSoftwareConfiguration*,
                                                 const VKMEdge* edge, const VKMFace* face,
                                                 short* orientation) {
  if (orientation) *orientation = vkm::kForward;
  if (!HaveGeometry(edge, face)) return nullptr;
  return FindOrProject(*edge, *face,
                       vkm::kOnSurfaceResolutions * face->GetTolerance().GetResolution());
}

VKMPCurve* VKMPGMTopologicalBasic::GetGeometryOn(const VKMSoftwareConfiguration*,
                                                 const VKMVertex* vertex, const VKMEdge* edge,
                                                 const VKMFace* face, VKMCrvParam& vertexParam,
                                                 short* orientation) {
  if (orientation) *orientation = vkm::kForward;
  if (!vertex || !HaveGeometry(edge, face)) return nullptr;
  vertexParam = ParamOf(*vertex, *edge);
  VKMPCurve* curve = FindOrProject(*edge, *face, VKMMathInfinite);
  return curve ? curve : JoinFeet(*edge, *face->GetSurface());
}
