#pragma once

#include <optional>
#include <span>

#include "platform/math/VKMMathTransformation.h"
#include "platform/model/VKMGeometry.h"

namespace vkm {

/// The most fitting steps that `SteadyBestFit` takes.
inline constexpr int kMaxSteadyFitSteps = 400;

/// Point-to-point iterative closest point, on the exact faces of B-rep targets, until its steps
/// come to rest within a tenth of the resolution of the first target's factory, carrying steps on
/// as `Convergence` allows.
///
/// `xyz` holds three coordinates for each point. Each point pairs with the nearest point of the
/// bounded faces, on their borders too. The work is done in double precision, about the centre of
/// the targets' box, so that the rest that it finds is the same wherever the part lies.
///
/// Nothing when a point is not finite or lies absurdly far from the targets (a million times their
/// size), when no point projects, a fit fails, or the steps are still moving after
/// `kMaxSteadyFitSteps`. A plain step removes a share of the error that depends on the shape, about
/// a tenth on a part of planes and a cylinder.
std::optional<VKMMathTransformation> SteadyBestFit(const VKMListPtrVKMGeometry& targets,
                                                   std::span<const double> xyz);

}  // namespace vkm
