#pragma once

#include <optional>
#include <span>

#include "platform/math/PrincipalAxes.h"

/// The least-squares plane of a set of points.
class VKMPolyFitPlaneToPointsOper {
public:
  /// The plane of the centroid and the first two principal axes. None for fewer than two points or
  /// for one that is not finite; collinear points give one of their planes.
  static std::optional<VKMMathPlane> Fit(std::span<const VKMMathPoint> points) {
    const vkm::PrincipalAxes principal = vkm::FindPrincipalAxes(points);
    if (!principal.isValid) return std::nullopt;
    return principal.Plane();
  }
};
