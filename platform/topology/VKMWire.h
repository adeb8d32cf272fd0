#pragma once

#include <vector>

#include "platform/topology/VKMDomain.h"
#include "platform/topology/VKMEdge.h"

namespace vkm {

/// A domain whose cells are edges alone, in connected order: what wires and loops have in common.
class VKM_EXPORT EdgeChain : public VKMDomain {
public:
  void AddEdge(VKMEdge* edge, short orientation = kForward) { AddCell(edge, orientation); }

  int GetNbEdges() const { return GetNbCells(); }
  VKMEdge* GetEdge(int rank, short* orientation = nullptr) const;
  std::vector<OrientedEdge> GetEdges() const;

  /// Vertices count from 0 to the number of edges: vertex i is the exit of edge i, and vertex 0
  /// the entry of the first, which is the chain's first extremity. Null without edges.
  VKMVertex* GetVertex(int rank) const;

  /// Whether the two extremities meet within the resolution.
  bool IsClosed() const;

protected:
  EdgeChain() = default;
};

}  // namespace vkm

/// A chain of edges that stands alone in a body. It may be open, and share vertices with others.
class VKM_EXPORT VKMWire : public vkm::EdgeChain {
  VKM_DECLARE_GEOMETRY(VKMWire, VKMDomain, 0x8113005)
};
