#pragma once

#include <functional>
#include <vector>

#include "platform/geometry/plain/ParametricCurve.h"
#include "platform/modeler/tessellation/internal/Fineness.h"

namespace vkm {

/// The load that the faces along a curve put on a segment of it.
using SegmentLoad = std::function<double(const VKMCrvLimits&)>;

/// The rising parameters of a polyline that meets the limits with evenly loaded segments. It holds
/// both ends and every corner. Raises a `VKMError` for a range that is not finite or for too many
/// points.
std::vector<double> SampleCurve(const ParametricCurve& curve, const VKMCrvLimits& range,
                                const Fineness& fineness, const SegmentLoad& faceLoad = {});

}  // namespace vkm
