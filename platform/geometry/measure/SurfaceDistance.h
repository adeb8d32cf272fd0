#pragma once

#include <memory>
#include <optional>

#include "platform/geometry/plain/ParametricSurface.h"

namespace vkm {

class SurfacePartition;

/// The point of a surface that is nearest to another.
struct SurfaceFoot {
  VKMSurParam parameter;
  VKMMathPoint point;
  double distance = 0;
};

/// A limited surface, prepared for many distance queries. The surface must outlive it.
///
/// Answers lie within the limits. The seam of a full period is no border, and a start may lie
/// periods off. A point that is not finite has no answer; such limits raise a `VKMError`.
class VKM_EXPORT SurfaceDistance {
public:
  SurfaceDistance(const ParametricSurface& surface, const VKMSurLimits& limits);

  /// The local minimum that is reached from `start`.
  std::optional<SurfaceFoot> Refine(const VKMMathPoint& point, const VKMSurParam& start) const;

  /// The global minimum. `start` speeds the search up and wins ties. The first call may prepare a
  /// grid.
  std::optional<SurfaceFoot> Nearest(const VKMMathPoint& point,
                                     const std::optional<VKMSurParam>& start = std::nullopt);

private:
  const ParametricSurface* _surface;
  VKMSurLimits _limits;
  std::shared_ptr<const SurfacePartition> _partition;
};

}  // namespace vkm
