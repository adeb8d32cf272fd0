#pragma once

#include "platform/modeler/splines/smoothing/PointFitter.h"

namespace vkm {

/// A fair fit that meets the tolerance with few arcs, or else the best one found within `maxArcs`.
/// It has more arcs only when the constraints need them. Empty when no knots can meet those.
std::optional<PointFit> SearchKnots(const SmoothingData& data, int maxArcs);

}  // namespace vkm
