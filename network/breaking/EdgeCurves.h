#pragma once

#include "platform/base/VKMExport.h"
#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPoint.h"

class VKMCurve;
class VKMEdge;

// How the edge breaker reads an edge's curve.
namespace vkm::breaking {

/// The point of the edge's curve at parameter `w`. False, with `point` untouched, for a null edge
/// or an edge without curve.
VKM_EXPORT bool GetPointFromParam(double w, const VKMEdge* edge, VKMMathPoint& point);

/// The point of the curve at parameter `w`. False, with `point` untouched, for a null curve.
VKM_EXPORT bool GetPointFromParam(double w, const VKMCurve* curve, VKMMathPoint& point);

/// The edge's curve, with the edge's orientation on it (1 or -1) and its limits in the curve's
/// direction. Null for a null edge or an edge without curve, which leaves both outputs untouched.
VKM_EXPORT VKMCurve* GetCurveAndParmFromEdge(const VKMEdge* edge, short& orientation,
                                             VKMCrvLimits& limits);

}  // namespace vkm::breaking
