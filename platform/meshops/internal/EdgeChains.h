#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/poly/MeshElements.h"

namespace vkm {

/// The same number for both directions of an edge. For equal ends it names the vertex.
constexpr std::uint64_t UndirectedKey(int vertexA, int vertexB) {
  return static_cast<std::uint64_t>(std::min(vertexA, vertexB)) << 32U |
         static_cast<std::uint32_t>(std::max(vertexA, vertexB));
}

/// The maximal chains of edges, which end where other than two edges meet. A closed chain repeats
/// its first vertex. Chains come in the order of their first edges in the list, and run along them.
/// A repeated edge counts once, and one with equal ends not at all. Vertex numbers index an array.
std::vector<std::vector<int>> ChainEdges(std::span<const MeshEdge> edges);

}  // namespace vkm
