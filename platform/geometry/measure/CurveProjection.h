#pragma once

#include "platform/geometry/plain/ParametricSurface.h"
#include "platform/geometry/plain/PlainCurve.h"

class VKMCurve;
class VKMPCurve;
class VKMSurface;

namespace vkm {

struct ProjectionSettings {
  /// There is no result when the curve strays farther than this from the surface.
  double maxDistance = VKMMathInfinite;

  /// Where the trace should start: it chooses the period, and the side for a curve along a seam.
  /// Without it the trace lies in the surface's limits as far as periods allow.
  std::optional<VKMSurParam> startNear;
};

/// The trace of a curve's orthogonal projection on a surface, in the curve's own parameter.
///
/// It is continuous: it runs on across the seam of a periodic surface. It is exact where it is a
/// straight line, and otherwise a cubic spline whose image is within `tolerance` of the projection.
/// There is none where the nearest point jumps from one part of the surface to another.
VKM_EXPORT std::optional<PlainCurve> ProjectCurve(
    const ParametricCurve& curve, const VKMCrvLimits& limits, const ParametricSurface& surface,
    const VKMSurLimits& surfaceLimits, double tolerance, const ProjectionSettings& settings = {});

/// The same as a new p-curve of the general kind in the surface's factory, or null.
///
/// It is exact for a line, a conic or a NURBS on a plane, and otherwise far within the resolution.
/// The surface counts over its maximum limits; the current ones only choose the period.
VKM_EXPORT VKMPCurve* CreateProjectedPCurve(const VKMCurve& curve, const VKMCrvLimits& limits,
                                            VKMSurface& surface,
                                            const ProjectionSettings& settings = {});

}  // namespace vkm
