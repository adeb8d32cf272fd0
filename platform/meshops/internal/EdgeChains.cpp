/*
 * Joins a loose list of edges into polylines. One pass drops repeats and records each vertex's
 * degree and neighbours; a second grows a chain from each edge not yet used, past its far end and
 * then, reversed, past its near end.
 */
#include "platform/meshops/internal/EdgeChains.h"

#include <unordered_set>

namespace vkm {
namespace {

struct Junction {
  // May exceed 2, though only two neighbours are kept: they are read only at a degree of 2.
  int degree = 0;
  std::array<int, 2> neighbours{};
  bool isPassed = false;
};

/// Goes on from the last edge of the chain, up to a junction or back to the chain's start.
void Extend(std::vector<Junction>& junctions, std::vector<int>& chain) {
  while (chain.back() != chain.front() && junctions[chain.back()].degree == 2) {
    Junction& junction = junctions[chain.back()];
    junction.isPassed = true;
    const auto [one, other] = junction.neighbours;
    chain.push_back(one == chain[chain.size() - 2] ? other : one);
  }
}

}  // namespace

std::vector<std::vector<int>> ChainEdges(std::span<const MeshEdge> edges) {
  std::vector<MeshEdge> distinct;
  std::vector<Junction> junctions;
  std::unordered_set<std::uint64_t> seen(edges.size());
  for (const auto& [from, to] : edges) {
    if (from == to || !seen.insert(UndirectedKey(from, to)).second) continue;
    distinct.push_back({from, to});
    junctions.resize(std::max<std::size_t>(junctions.size(), std::max(from, to) + 1));
    for (const auto& [vertex, neighbour] : {MeshEdge{from, to}, MeshEdge{to, from}}) {
      Junction& junction = junctions[vertex];
      if (junction.degree < 2) junction.neighbours[junction.degree] = neighbour;
      ++junction.degree;
    }
  }

  std::vector<std::vector<int>> chains;
  for (const auto& [from, to] : distinct) {
    // A passed vertex has both its edges in a chain already. In the ring 1-2, 2-3, 3-1, the chain
    // 1 2 3 1 passes 2 and 3, which covers the other two edges.
    if (junctions[from].isPassed || junctions[to].isPassed) continue;
    std::vector<int> chain{from, to};
    Extend(junctions, chain);
    std::ranges::reverse(chain);
    Extend(junctions, chain);
    std::ranges::reverse(chain);
    chains.push_back(std::move(chain));
  }
  return chains;
}

}  // namespace vkm
