/*
 * Reads an edge through its first curve. The edge overload passes a null curve on for a null edge,
 * so one test in the curve overload covers both failures.
 */
#include "network/breaking/EdgeCurves.h"

#include "platform/geometry/VKMCurve.h"
#include "platform/topology/VKMEdge.h"

namespace vkm::breaking {

bool GetPointFromParam(double w, const VKMEdge* edge, VKMMathPoint& point) {
  return GetPointFromParam(w, edge ? edge->GetFirstCurve() : nullptr, point);
}

bool GetPointFromParam(double w, const VKMCurve* curve, VKMMathPoint& point) {
  if (!curve) return false;
  point = curve->EvalPoint(w);
  return true;
}

VKMCurve* GetCurveAndParmFromEdge(const VKMEdge* edge, short& orientation, VKMCrvLimits& limits) {
  VKMCurve* curve = edge ? edge->GetFirstCurve() : nullptr;
  if (!curve) return nullptr;
  // Only a negative orientation gives -1; 0 counts as 1.
  orientation = edge->GetOrientation() < 0 ? -1 : 1;
  limits = VKMCrvLimits(edge->GetStartParam(), edge->GetEndParam());
  return curve;
}

}  // namespace vkm::breaking
