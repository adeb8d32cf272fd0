#pragma once

#include <vector>

#include "platform/model/VKMGeometry.h"
#include "platform/topology/TopologyLists.h"

class VKMBvqCurveNetworkAlgoV2;
class VKMHWBJournalList;

namespace vkm::network {

/// Makes the wires of a driver's loops, on one vertex for each node. Edges are network edge
/// numbers.
class WireBuilder {
public:
  /// The cells are made by `body`, but not added to it.
  WireBuilder(const VKMBvqCurveNetworkAlgoV2& driver, const VKMBody& body);

  int EdgeCount() const { return _edges.Size(); }

  /// Takes over an edge of the previous result; its vertices become those of the two nodes.
  void Keep(int edge, VKMEdge& oldEdge);

  /// A wire of new edges, on the vertices that the nodes have so far or else on new ones.
  VKMWire* BuildWire(int loop);

  /// Reports each network edge to the edges kept and built for it.
  void Report(VKMHWBJournalList& journal) const;

  /// For each network edge, the last of those and its support face; nulls where there is none.
  void GetLastResults(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces) const;

private:
  VKMEdge* BuildEdge(int edge);

  /// The vertex of the node on one side of a network edge, `VKMEdge::kStart` or `kEnd`.
  VKMVertex*& VertexAt(int edge, short side);

  const VKMBvqCurveNetworkAlgoV2& _driver;
  const VKMBody& _body;
  VKMListPtrVKMEdge _edges;
  VKMListPtrVKMFace _faces;
  std::vector<std::vector<int>> _nodesOfEdges;
  VKMListPtrVKMVertex _vertices;
  VKMList<VKMListPtrVKMGeometry> _results;
};

}  // namespace vkm::network
