#pragma once

#include "platform/geometry/plain/NurbsCurveData.h"

namespace vkm {

/// The sum, point by point, of two polynomial splines over one range.
NurbsCurveData Sum(NurbsCurveData a, NurbsCurveData b);

}  // namespace vkm
