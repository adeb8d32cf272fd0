/*
 * Builds the edges and wires of the driver's loops so that edges meeting at a network node share
 * one vertex. _vertices has a slot for each node, filled by Keep from an old edge or by BuildEdge
 * on first use, so old edges have to be kept before wires are built. _results gathers the old and
 * new edges of each network edge for Report and GetLastResults.
 */
#include "network/operator/WireBuilder.h"

#include <cstdlib>

#include "VKMBvqCurveNetworkAlgoV2.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMWire.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

namespace vkm::network {

WireBuilder::WireBuilder(const VKMBvqCurveNetworkAlgoV2& driver, const VKMBody& body)
    : _driver(driver), _body(body) {
  VKMRawCollint ancestors;
  driver.GetEdges(_edges, _faces, ancestors);
  driver.GetAllNodeEdge(_nodesOfEdges);
  _vertices.Resize(driver.GetNbNodes());
  _results.Resize(_edges.Size());
}

VKMVertex*& WireBuilder::VertexAt(int edge, short side) {
  // The nodes are listed along the curve, which a reversed edge starts on at the far end.
  const bool isAtLowParameter = (side == VKMEdge::kStart) == (_edges[edge]->GetOrientation() > 0);
  const std::vector<int>& nodes = _nodesOfEdges[edge - 1];
  // With nodes 4 and 9 along the curve, kStart gives slot 4 for a positive orientation and slot 9
  // for a negative one.
  return _vertices[isAtLowParameter ? nodes.front() : nodes.back()];
}

void WireBuilder::Keep(int edge, VKMEdge& oldEdge) {
  // Equal middles do not tell whether the two edges run the same way.
  const VKMMathPoint start = _edges[edge]->EvalPoint(_edges[edge]->GetStartParam());
  const bool runsAlike = start.DistanceTo(oldEdge.EvalPoint(oldEdge.GetStartParam())) <=
                         start.DistanceTo(oldEdge.EvalPoint(oldEdge.GetEndParam()));
  for (const short side : {VKMEdge::kStart, VKMEdge::kEnd}) {
    // The two sides are each other's negatives, so -side picks the opposite end when the edges run
    // against each other.
    VertexAt(edge, side) = oldEdge.GetVertex(runsAlike ? side : -side);
  }
  _results[edge].Append(&oldEdge);
}

VKMWire* WireBuilder::BuildWire(int loop) {
  VKMRawCollint edges;
  VKMRawCollint nodes;
  _driver.GetEdgesForALoop(loop, edges, nodes);
  VKMWire* wire = _body.CreateWire();
  // The sign becomes the direction of use: -3 adds an edge built from edge 3, run backwards.
  for (const int edge : edges) wire->AddEdge(BuildEdge(std::abs(edge)), edge > 0 ? 1 : -1);
  return wire;
}

// Makes a new edge at each call, so two new wires along one network edge get an edge each, on the
// same curve and vertices.
VKMEdge* WireBuilder::BuildEdge(int edge) {
  const VKMEdge& source = *_edges[edge];
  VKMEdge* result = _body.CreateEdge();
  result->SetCurve(source.GetCurve(), source.GetOrientation());
  for (const short side : {VKMEdge::kStart, VKMEdge::kEnd}) {
    VKMVertex*& vertex = VertexAt(edge, side);
    // Written through the reference into the node's slot, where the next edge at that node finds
    // it.
    if (!vertex) vertex = BuildVertex(*_body.GetFactory());
    BindVertex(*result, side, *vertex, source.GetParam(side));
  }
  _results[edge].Append(result);
  return result;
}

void WireBuilder::Report(VKMHWBJournalList& journal) const {
  for (int edge = 1; edge <= EdgeCount(); ++edge) {
    if (_results[edge].IsEmpty()) continue;
    journal.Report(VKMHWBJournalList::kSubdivision, {_edges[edge]}, _results[edge]);
  }
}

void WireBuilder::GetLastResults(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces) const {
  edges.RemoveAll();
  faces.RemoveAll();
  for (int edge = 1; edge <= EdgeCount(); ++edge) {
    const int count = _results[edge].Size();
    edges.Append(count > 0 ? static_cast<VKMEdge*>(_results[edge][count]) : nullptr);
    faces.Append(count > 0 ? _faces[edge] : nullptr);
  }
}

}  // namespace vkm::network
