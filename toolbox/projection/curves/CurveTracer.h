#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

using TracedPolyline = std::vector<VKMMathPoint>;

/// The projection of a curve's point at a parameter, if it has one.
using CurveImage = std::function<std::optional<VKMMathPoint>(double)>;

/// One polyline for each stretch of the range that has an image, refined and thinned by the
/// tolerance. The stretches after the 20th are joined to it.
std::vector<TracedPolyline> TraceImage(const CurveImage& image, const VKMCrvLimits& range,
                                       double tolerance, bool isOrthogonal);

}  // namespace vkm
