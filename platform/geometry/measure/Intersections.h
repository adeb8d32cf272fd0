#pragma once

#include <memory>

#include "platform/geometry/plain/ParametricSurface.h"
#include "platform/geometry/plain/PlainCurve.h"

namespace vkm {

class CurvePartition;
class SurfacePartition;

/// An isolated point that a curve and a surface share.
///
/// The searches below give each such point once, by rising curve parameter. A curve that touches
/// the surface, or ends on it, within the tolerance meets it. A stretch that lies in the surface
/// gives no point.
struct CurveSurfaceHit {
  double curveParameter = 0;
  VKMSurParam surfaceParameter;
  VKMMathPoint point;
};

/// A limited curve, prepared to be cut by many planes. The curve must outlive it.
class VKM_EXPORT CurvePlaneIntersector {
public:
  CurvePlaneIntersector(const ParametricCurve& curve, const VKMCrvLimits& limits, double tolerance);

  /// The plane is unbounded unless it has limits.
  std::vector<CurveSurfaceHit> Intersect(
      const VKMMathPlane& plane, const std::optional<VKMSurLimits>& limits = std::nullopt) const;

private:
  std::shared_ptr<const CurvePartition> _partition;
  double _tolerance;
};

/// A limited surface, prepared to be pierced by many lines. The surface must outlive it.
class VKM_EXPORT LineSurfaceIntersector {
public:
  /// Only a plane may come without limits, and is then unbounded.
  LineSurfaceIntersector(const ParametricSurface& surface,
                         const std::optional<VKMSurLimits>& limits, double tolerance);

  /// The line is unbounded unless it has limits.
  std::vector<CurveSurfaceHit> Intersect(
      const LinearCurve& line, const std::optional<VKMCrvLimits>& limits = std::nullopt) const;

private:
  const ParametricSurface* _surface;
  std::optional<VKMSurLimits> _limits;
  double _tolerance;
  std::shared_ptr<const SurfacePartition> _partition;
};

}  // namespace vkm
