#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathVector.h"

namespace vkm::powerfit {

/// The vector area of a closed polyline, the last point joined to the first (a last point that
/// repeats the first adds nothing): the normal about which the polyline turns counter-clockwise,
/// as long as the area it spans. Zero for fewer than three points. Taken about the polyline's
/// centroid, so that a polyline far from the origin gives the same vector as at the origin.
VKMMathVector VectorAreaOf(const std::vector<VKMMathPoint>& polyline);
/// The same of a polyline of three doubles a point.
VKMMathVector VectorAreaOf(const std::vector<double>& polyline);

}  // namespace vkm::powerfit
