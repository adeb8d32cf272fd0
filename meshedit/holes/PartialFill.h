#pragma once

#include <optional>

#include "platform/model/VKMGeoFactory.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace vkm::holes {

/// The border of a first ring that has a single one, longer than the loop that it was made for:
/// that loop is then an open chain along it.
std::optional<VKMRawCollint> IsAPartialFill(const VKMIPolyMesh& ring, int loopSize);

/// Adds to the ring a bridge between the edges of its border just beyond the chain's two ends.
/// Answers the hole that this closes, from the chain's first vertex and in its direction.
std::optional<VKMRawCollint> CloseChain(VKMIPolyMesh& ring, const VKMRawCollint& border,
                                        const VKMRawCollint& chain, float tangentRatio,
                                        VKMHWBScaleCategory scale);

}  // namespace vkm::holes
