#pragma once

#include <array>
#include <vector>

#include "platform/topology/VKMEdge.h"

namespace vkm {

/// One link of a chain: its index in the input, and whether it is run from its start to its end.
struct ChainLink {
  int index;
  short orientation;
};

/// Joins links, given as the numbers of their start and end nodes from 0, into chains.
///
/// A chain runs on through the nodes at which exactly two ends meet. It has the direction of its
/// first link in the input, with which it starts if it is a cycle. Chains come in the order of
/// these links.
VKM_EXPORT std::vector<std::vector<ChainLink>> ChainLinks(
    const std::vector<std::array<int, 2>>& links);

/// The edges sorted into the sets that shared vertices connect, each as one chain after another.
/// An orientation of `kUnknownOrientation` is chosen to fit the chain; any other is kept.
VKM_EXPORT std::vector<std::vector<OrientedEdge>> GroupEdges(
    const std::vector<OrientedEdge>& edges);

/// The faces sorted into the sets that shared edges connect, each in input order. A sense of
/// `kUnknownOrientation` is chosen to agree with the set's first face; any other is kept.
VKM_EXPORT std::vector<std::vector<Oriented<VKMFace>>> GroupFaces(
    std::vector<Oriented<VKMFace>> faces);

/// For each of `count` items, the lowest item that the pairs connect it to.
VKM_EXPORT std::vector<int> LowestConnected(int count,
                                            const std::vector<std::array<int, 2>>& pairs);

}  // namespace vkm
