#pragma once

#include <vector>

#include "platform/topology/VKMTopology.h"

namespace vkm {

/// New faces on the same surfaces, joined along the free edges that agree within the tolerance, and
/// sorted into connected pieces. Each piece keeps the sense of its first face.
std::vector<std::vector<Oriented<VKMFace>>> SewFaces(VKMGeoFactory& factory,
                                                     const std::vector<Oriented<VKMFace>>& faces,
                                                     double tolerance);

}  // namespace vkm
