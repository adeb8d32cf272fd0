#pragma once

#include <functional>
#include <optional>
#include <span>

#include "platform/math/VKMMathPoint.h"

class VKMBody;

namespace vkm {

/// A wire is kept only when it strays at most this many tolerances from the points that it was
/// fitted to and from the surface under it.
constexpr double kMostWireDeviation = 5;

/// The distance of a point to a surface, or none when the surface cannot be reached from it.
using SurfaceDistance = std::function<std::optional<double>(const VKMMathPoint&)>;

/// An upper bound of how far the wire's edges stray from `samples` and, when `toSurface` is given,
/// from the surface: every sample from the wire and, when `isFollowing`, every point of the wire
/// from the polyline through the samples, less a quarter of the nearest chord, by which a wire
/// on a curved surface may bend away from it. The edges are measured at points at most `spacing`
/// apart, and half of that spacing is added, so the figure is a bound and not an estimate. None
/// when the wire has no edge, an edge cannot be evaluated, or a point of it reaches no surface.
std::optional<double> WireDeviation(const VKMBody& wire, std::span<const VKMMathPoint> samples,
                                    double spacing, const SurfaceDistance& toSurface,
                                    bool isFollowing = true);

}  // namespace vkm
