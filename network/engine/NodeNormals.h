#pragma once

namespace vkm::network {

struct Network;
struct Node;

/// Gives each node its normal and orders its ring about it. It stops with false, and the node and
/// the edge in the error lists, at an edge that leaves a node along the normal. The normals of a
/// connected part of the network face one side of the surface, the side that most of its nodes
/// on the scan see there (with as many each way, the larger area of their pieces of the scan),
/// whichever way the scan's zones are wound.
bool ComputeNormaleAuxNoeuds(Network& network);

/// Whether `ComputeNormaleAuxNoeuds` takes the node's normal from the scan: the network has one,
/// and the node lies on it within the G0 tolerance. Elsewhere the normal comes from the edges.
bool HasNormalOfScan(const Network& network, const Node& node);

}  // namespace vkm::network
