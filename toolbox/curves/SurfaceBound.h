#pragma once

#include <functional>
#include <limits>
#include <optional>

#include "platform/math/VKMMathPoint.h"

class VKMCrvLimits;
class VKMCurve;

namespace vkm {

/// A wire is kept only when it strays at most this many tolerances from the points that it was
/// fitted to and from the surface under it.
constexpr double kMostWireDeviation = 5;

/// The distance of a point to a surface, or none when the surface cannot be reached from it; not
/// to be confused with the platform's `SurfaceDistance`, which prepares a parametric surface.
using DistanceToSurface = std::function<std::optional<double>(const VKMMathPoint&)>;

/// An upper bound of how far the curve, between its limits, strays from the surface. The curve is
/// measured at equal steps of its parameter, as many as its length holds `spacing`, but at most
/// 100,000. A distance changes no faster than the arc, so between two points at distances a and b,
/// a chord c apart, it stays below (a + b + c) / 2, the chord of close points standing for their
/// arc. None when `spacing` is not positive or a point of the curve reaches no surface.
std::optional<double> BoundFromSurface(const VKMCurve& curve, double spacing,
                                       const DistanceToSurface& toSurface);
/// The same between other limits, as those of an edge on the curve. Once the bound passes
/// `enough` the measure stops and answers the bound so far, which is then above `enough`: a curve
/// far off the surface is thus told at its first points, not after 100,000 of them.
std::optional<double> BoundFromSurface(const VKMCurve& curve, const VKMCrvLimits& range,
                                       double spacing, const DistanceToSurface& toSurface,
                                       double enough = std::numeric_limits<double>::infinity());

}  // namespace vkm
