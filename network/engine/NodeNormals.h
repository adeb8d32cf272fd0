#pragma once

namespace vkm::network {

struct Network;

/// Gives each node its normal and orders its ring about it. It stops with false, and the node and
/// the edge in the error lists, at an edge that leaves a node along the normal.
bool ComputeNormaleAuxNoeuds(Network& network);

}  // namespace vkm::network
