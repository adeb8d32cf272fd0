#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/poly/MeshElements.h"

namespace vkm {

/// The maximal chains of edges, which end where other than two edges meet. A closed chain repeats
/// its first vertex. Chains come in the order of their first edges in the list, and run along them.
/// A repeated edge counts once, and one with equal ends not at all. Vertex numbers index an array.
std::vector<std::vector<int>> ChainEdges(std::span<const MeshEdge> edges);

}  // namespace vkm
