#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "toolbox/curves/SurfaceBound.h"

class VKMBody;

namespace vkm {

/// An upper bound of how far the wire's edges stray from `samples` and, when `toSurface` is given,
/// from the surface: every sample from the wire and, when `isFollowing`, every point of the wire
/// from the polyline through the samples, less a quarter of the nearest chord, by which a wire
/// on a curved surface may bend away from it. The edges are measured at points at most `spacing`
/// apart, and half of that spacing is added, so the figure is a bound and not an estimate. None
/// when the wire has no edge, an edge cannot be evaluated, or a point of it reaches no surface.
/// Points of each edge of the wire, in order, at most `spacing` apart. None when an edge cannot be
/// evaluated, or would take more than 2^18 points.
std::optional<std::vector<VKMMathPoint>> WirePoints(const VKMBody& wire, double spacing);

std::optional<double> WireDeviation(const VKMBody& wire, std::span<const VKMMathPoint> samples,
                                    double spacing, const DistanceToSurface& toSurface,
                                    bool isFollowing = true);

}  // namespace vkm
