#pragma once

#include "platform/geometry/VKMPCurve.h"

namespace vkm {

/// The trace of a limited p-curve in the parameter of a guide that runs beside it: at each
/// parameter, both have covered the same part of their length. With `opposite`, the p-curve is run
/// from its high limit. The result lies well within the resolution of the p-curve.
PlainCurve MatchedTrace(const VKMPCurve& curve, const VKMCrvLimits& limits,
                        const ParametricCurve& guide, const VKMCrvLimits& guideLimits,
                        bool opposite);

}  // namespace vkm
