/*
 * Finds loops by walking along the sides of edges and turning at each node to the next end of its
 * ring, so nodes and normals must be computed first. A walk writes its steps both into the loop
 * and into the edges it passes, and those marks keep a side from being walked twice. The queries
 * below answer only once the loops are flagged as computed, and where they list edges they chain
 * them afresh from the current ones.
 */
#include <algorithm>

#include "VKMBvqNetworkEngine.h"
#include "VKMCldEdgeFaceServices.h"
#include "network/engine/Network.h"
#include "platform/topology/VKMEdge.h"

using namespace vkm::network;

namespace {

constexpr double kChainingTolerance = 0.0005;

/// Callers receive these values.
enum class Tracing {
  Done = 0,
  NoNodes = 1,
  NoNormals = 2,
  EndOnNoNode = 3,
  EndNotInRing = 4,
  InactiveEdge = 100,
  SideTaken = 101,
  EdgeRepeated = 102,
  BackOnFirstEdge = 104,
};

/// Follows the face that lies along one side of an edge: at each node, the next end of the ring,
/// until the walk comes back along that same side. A face may pass a node more than once, as the
/// outside of two loops that touch at one node does.
Tracing TraceLoop(Network& network, const LoopEntry first) {
  // The loop is appended before the walk, so a walk that fails leaves its partial loop as the last
  // one, which `FindLoops` reports.
  network.loops.Append(Loop());
  const int loop = network.loops.Size();
  const auto run = [&](const LoopEntry& entry) {
    network.loops[loop].entries.push_back(entry);
    network.edges[entry.edge].loops[entry.side] = loop;
  };
  run(first);

  for (LoopEntry entry = first;;) {
    // Edge 3 left through its start, end 5, arrives at end 6. In a ring 6, 9, 2 the next end is 9,
    // which is the start of edge 5.
    const int arrival = OppositeEnd(EdgeVertex(entry.edge, entry.side));
    const int node = network.EndAt(arrival).node;
    if (!network.HasNode(node)) return Tracing::EndOnNoNode;
    const std::vector<int>& ring = network.nodes[node].ring;
    auto next = std::ranges::find(ring, arrival);
    if (next == ring.end()) return Tracing::EndNotInRing;
    // Past the last end the ring begins again. At a node with a single end this turns the walk
    // back along the edge it came by.
    if (++next == ring.end()) next = ring.begin();

    entry = {EdgeOfEnd(*next), SideOfEnd(*next)};
    // This has to come before the test for taken sides: the first side already bears this loop's
    // number, so a walk that closes properly would otherwise answer `SideTaken`.
    if (entry.edge == first.edge) {
      return entry.side == first.side ? Tracing::Done : Tracing::BackOnFirstEdge;
    }
    const Edge& edge = network.edges[entry.edge];
    if (!edge.isActive) return Tracing::InactiveEdge;
    if (edge.loops[entry.side] != 0) return Tracing::SideTaken;
    run(entry);
    // The same loop on both sides means that no face boundary separates them. The entry is
    // recorded first, so the partial loop shows the repeated edge.
    if (edge.loops[1 - entry.side] == loop) return Tracing::EdgeRepeated;
  }
}

Tracing TraceAllLoops(Network& network) {
  for (Edge& edge : network.edges) edge.loops.fill(edge.isActive ? 0 : kInactiveEdge);
  for (int edge = 1; edge <= network.edges.Size(); ++edge) {
    for (const int side : {kStartSide, kEndSide}) {
      // Skips sides that an earlier walk has claimed as well as inactive edges, whose mark is not
      // 0 either.
      if (network.edges[edge].loops[side] != 0) continue;
      const Tracing status = TraceLoop(network, {edge, side});
      if (status != Tracing::Done) return status;
    }
  }
  return Tracing::Done;
}

/// The two sides of a single cycle are one loop. Its edges go on naming both.
void DropTwinLoop(Network& network) {
  // A lone triangle is walked once along each side, which gives two loops of the same three edges.
  // Equal sizes with the first loop's edges all found in the second identify this case.
  if (network.loops.Size() != 2) return;
  const auto& first = network.loops[1].entries;
  const auto& second = network.loops[2].entries;
  const auto isInSecond = [&](const LoopEntry& entry) {
    return std::ranges::find(second, entry.edge, &LoopEntry::edge) != second.end();
  };
  if (first.size() == second.size() && std::ranges::all_of(first, isInSecond)) {
    network.loops.RemovePosition(2);
  }
}

Tracing FindLoops(Network& network) {
  network.ClearLoops();
  if (!network.areNodesComputed) return Tracing::NoNodes;
  if (!network.areNormalsComputed) return Tracing::NoNormals;

  const Tracing status = TraceAllLoops(network);
  // These two failures mean that the nodes do not fit the edges, so the loops stay flagged as not
  // computed.
  if (status == Tracing::EndOnNoNode || status == Tracing::EndNotInRing) return status;
  DropTwinLoop(network);
  if (status == Tracing::InactiveEdge) return status;

  // A taken side, a repeated edge or a return on the first edge still leaves loops that can be
  // queried. The last loop and all the nodes are then listed as errors.
  network.areLoopsComputed = true;
  if (status != Tracing::Done) {
    network.errorLoops.Append(network.loops.Size());
    for (int node = 1; node <= network.nodes.Size(); ++node) network.errorNodes.Append(node);
  }
  return status;
}

}  // namespace

std::vector<LoopEntry> Network::ChainOf(int loop) const {
  if (!HasLoop(loop) || loops[loop].entries.empty()) return {};
  const std::vector<LoopEntry>& entries = loops[loop].entries;
  VKMListPtrVKMEdge currentEdges;
  for (const LoopEntry& entry : entries) {
    // A null keeps the place of an unknown edge, since the order that comes back refers to
    // positions in this list.
    currentEdges.Append(HasEdge(entry.edge) ? edges[entry.edge].Current() : nullptr);
  }

  // A side found by a search follows the curve, whereas chaining follows the vertices.
  const bool runsAgainstCurve =
      !isLoaded && currentEdges[1] && currentEdges[1]->GetOrientation() < 0;
  // Two reversals cancel out: a found loop that starts on the end side of an edge with negative
  // orientation is chained from that edge unreversed.
  const bool isFirstReversed = (entries.front().side != kStartSide) != runsAgainstCurve;
  VKMRawCollint order;
  VKMCldEdgeFaceServices().ChainageBonOrdre(currentEdges, 1, order, isFirstReversed,
                                            kChainingTolerance);

  std::vector<LoopEntry> chain;
  for (const int position : order) {
    // The order holds signed positions from 1: -2 stands for the second entry, run from its end.
    // The sides are therefore 0 or 1 here, also for a loaded network, whose entries hold 1 and -1.
    chain.push_back({entries[std::abs(position) - 1].edge, position > 0 ? kStartSide : kEndSide});
  }
  return chain;
}

std::vector<int> Network::GetNoeudListePourUneLoop(int loop) const {
  VKMRawCollint met;
  for (const LoopEntry& entry : ChainOf(loop)) {
    if (!HasEdge(entry.edge)) continue;
    for (const End& end : edges[entry.edge].ends) met.Append(end.node);
  }
  met.RemoveDuplicates();
  return met.AsVector();
}

int VKMBvqNetworkEngine::ComputeLoops() { return static_cast<int>(FindLoops(*_network)); }

int VKMBvqNetworkEngine::GetNbreLoop() const {
  return _network->areLoopsComputed ? _network->loops.Size() : 0;
}

int VKMBvqNetworkEngine::GetEdgeListePourUneLoop(int loop, VKMRawCollint& edges,
                                                 VKMRawCollint& sides) const {
  edges.RemoveAll();
  sides.RemoveAll();
  // Tested apart from the loop number, because `HasLoop` is false in both cases while the answers
  // differ: 0 before the loops are computed, -1 for a bad number.
  if (!_network->areLoopsComputed) return 0;
  if (!_network->HasLoop(loop)) return -1;
  for (const auto& [edge, side] : _network->ChainOf(loop)) {
    edges.Append(edge);
    sides.Append(side);
  }
  return edges.Size();
}

int VKMBvqNetworkEngine::GetLoopPartageEdge(int edge, int& loop0, int& loop1) const {
  constexpr int kBadEdge = 1;
  constexpr int kLoopsNotComputed = 2;
  loop0 = loop1 = 0;
  if (!_network->HasEdge(edge)) return kBadEdge;
  if (!_network->areLoopsComputed) return kLoopsNotComputed;
  if (!_network->ActivityEdge(edge)) return kInactiveEdge;
  // After `DropTwinLoop` the edges still name loops 1 and 2 although only loop 1 is left. The
  // second version answers 1 and 0 instead; the first gives the stored pair.
  const bool isSingleLoop = !_network->IsFirstVersion() && GetNbreLoop() == 1;
  loop0 = isSingleLoop ? 1 : _network->edges[edge].loops[0];
  loop1 = isSingleLoop ? 0 : _network->edges[edge].loops[1];
  return 0;
}

int VKMBvqNetworkEngine::GetAllNetworksEdges(VKMListPtrVKMEdge& edges,
                                             VKMRawCollint& numbers) const {
  edges.RemoveAll();
  numbers.RemoveAll();
  // An edge shared by two loops is listed twice, once for each, and the two lists stay in step.
  for (int loop = 1; loop <= GetNbreLoop(); ++loop) {
    for (const LoopEntry& entry : _network->ChainOf(loop)) {
      VKMEdge* current = nullptr;
      GetEdge(entry.edge, current);
      edges.Append(current);
      numbers.Append(entry.edge);
    }
  }
  return 0;
}
