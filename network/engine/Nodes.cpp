/*
 * Joins the ends of active edges that lie within the G0 tolerance into nodes, and answers queries
 * about the result. `ComputeNoeud` chains near ends, drops edges with an unjoined end and chains
 * again until none is left, then turns each chain into a node and has the normals computed. The
 * queries read what the network then holds, where node 0 marks an end without a node.
 */
#include "VKMBvqNetworkEngine.h"
#include "network/engine/Network.h"
#include "network/engine/NodeNormals.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

using namespace vkm::network;

namespace {

constexpr int kBadTolerance = 2;
constexpr int kNoNormal = 4;

/// Chains of edge ends, each of which starts at its smallest end.
class EndChains {
public:
  explicit EndChains(int edgeCount) : _next(2 * edgeCount + 1, kFree), _isTaken(_next.size()) {}

  bool IsFree(int end) const { return _next[end] == kFree; }

  /// Whether it has been appended to a smaller end.
  bool IsTaken(int end) const { return _isTaken[end]; }

  /// Appends the chain of a later end that is not taken to that of `source`.
  void AddLkVertex(int source, int target) {
    // Walks to the tail, as `source` may stand anywhere in its chain. A target that heads a chain
    // brings its followers along. With 1 linked to 3, linking 3 to 5 gives 1, 3, 5, and 5 holds
    // `kLast`.
    int last = source;
    while (_next[last] > 0) last = _next[last];
    _next[last] = target;
    if (IsFree(target)) _next[target] = kLast;
    _isTaken[target] = true;
  }

  std::vector<int> From(int first) const {
    std::vector<int> chain;
    for (int end = first; end > 0; end = _next[end]) chain.push_back(end);
    return chain;
  }

private:
  static constexpr int kFree = 0;
  static constexpr int kLast = -1;

  // For each end the next one, `kFree` or `kLast`. Must stay declared before `_isTaken`, which is
  // sized from it.
  std::vector<int> _next;
  std::vector<bool> _isTaken;
};

/// Links at most one end of each later edge to `source`.
void CollectNearEnds(Network& network, int source, EndChains& chains) {
  const VKMMathPoint point = network.EndAt(source).point;
  // Starting past the source's own edge keeps a chain from closing on itself, which would make the
  // walk in `AddLkVertex` endless.
  for (int edge = EdgeOfEnd(source) + 1; edge <= network.edges.Size(); ++edge) {
    const Edge& record = network.edges[edge];
    if (!record.isActive) continue;
    for (const int side : {kStartSide, kEndSide}) {
      const int target = EdgeVertex(edge, side);
      if (chains.IsTaken(target)) continue;
      const double gap = point.DistanceTo(record.ends[side].point);
      // The gap is measured from this source, not from the head of its chain: with a tolerance of
      // 1, ends of three successive edges at 0, 0.9 and 1.8 along a line become one chain.
      if (gap <= network.toleranceG0) {
        chains.AddLkVertex(source, target);
        break;
      }
      if (side == kEndSide && gap < network.smallestGap) {
        network.smallestGap = gap;
        network.smallestGapPosition = point;
      }
    }
  }
}

EndChains ChainEnds(Network& network) {
  EndChains chains(network.edges.Size());
  for (const int side : {kStartSide, kEndSide}) {
    for (int edge = 1; edge <= network.edges.Size(); ++edge) {
      if (network.ActivityEdge(edge)) CollectNearEnds(network, EdgeVertex(edge, side), chains);
    }
  }
  return chains;
}

/// Answers whether one of them was still active.
bool DropEdgesWithFreeEnd(Network& network, const EndChains& chains) {
  bool hasDropped = false;
  for (int end = 1; end <= 2 * network.edges.Size(); ++end) {
    if (!chains.IsFree(end)) continue;
    const int edge = EdgeOfEnd(end);
    // Ends of edges already inactive are free too, so the old flag tells whether this pass changed
    // anything.
    hasDropped |= std::exchange(network.edges[edge].isActive, false);
    if (network.Journal()) network.Journal()->ReportDeletion({network.InfoOf(edge).edge});
  }
  return hasDropped;
}

}  // namespace

int VKMBvqNetworkEngine::ComputeNoeud() {
  Network& network = *_network;
  network.isLoaded = false;
  network.smallestGap = Network::kFirstNoValue;
  network.smallestGapPosition = {};
  if (!(network.toleranceG0 > 0)) return kBadTolerance;

  // Dropping an edge can free the ends it was joined to, hence the repeat: an open row of three
  // edges loses its outer two, then the middle one. Each repeat follows the loss of an active
  // edge, so the loop ends.
  EndChains chains = ChainEnds(network);
  while (DropEdgesWithFreeEnd(network, chains)) chains = ChainEnds(network);

  network.nodes.RemoveAll();
  for (int end = 1; end <= 2 * GetNbreEdge(); ++end) {
    if (chains.IsFree(end)) {
      network.EndAt(end).node = 0;
    } else if (!chains.IsTaken(end)) {
      network.AddNode(chains.From(end));
    }
  }
  // Set even if the normals fail, so that `GetEdgeListePourUnNoeud` still answers after
  // `kNoNormal`.
  network.areNodesComputed = true;
  return ComputeNormaleAuxNoeuds(network) ? 0 : kNoNormal;
}

int VKMBvqNetworkEngine::GetNbreNoeud() const { return _network->nodes.Size(); }

bool VKMBvqNetworkEngine::IsConnectedEdge(int edge) const {
  if (!_network->HasEdge(edge)) return false;
  const auto& [start, end] = _network->edges[edge].ends;
  return start.node != 0 && end.node != 0;
}

int VKMBvqNetworkEngine::EdgeVertexAndOpposite(int edge, int which, int& end, int& node,
                                               int& oppositeEnd, int& oppositeNode) const {
  if (!_network->HasEdge(edge)) return 1;
  end = EdgeVertex(edge, which);
  node = _network->EndAt(end).node;
  oppositeEnd = OppositeEnd(end);
  oppositeNode = _network->EndAt(oppositeEnd).node;
  return 0;
}

// Answers the count of ends at the node, 0 before nodes are computed and -1 for an unknown node.
// The lists are emptied in each case.
int VKMBvqNetworkEngine::GetEdgeListePourUnNoeud(int node, VKMRawCollint& edges,
                                                 VKMRawCollint& signs) const {
  edges.RemoveAll();
  signs.RemoveAll();
  if (!_network->areNodesComputed) return 0;
  if (!_network->HasNode(node)) return -1;
  for (const int end : _network->nodes[node].ring) {
    edges.Append(EdgeOfEnd(end));
    signs.Append(SignOfEnd(end));
  }
  return edges.Size();
}

int VKMBvqNetworkEngine::GetCoordsNoeud(int node, VKMMathPoint& position) const {
  if (!_network->HasNode(node)) return 1;
  position = _network->nodes[node].position;
  return 0;
}

int VKMBvqNetworkEngine::GetCoordsNoeud(int node, double* xyz) const {
  if (!xyz) return 1;
  VKMMathPoint position = _network->NoValue();
  // On failure the point keeps `NoValue`, which is copied out all the same.
  const int status = GetCoordsNoeud(node, position);
  position.CopyTo(xyz);
  return status;
}

int VKMBvqNetworkEngine::GetInfoNoeud(int node, VKMMathPoint& position,
                                      VKMMathVector& normal) const {
  const bool isKnown =
      _network->areNormalsComputed && _network->HasNode(node) && _network->nodes[node].normal;
  position = isKnown ? _network->nodes[node].position : _network->NoValue();
  normal = isKnown ? *_network->nodes[node].normal : VKMMathVector();
  return isKnown ? 0 : 1;
}

int VKMBvqNetworkEngine::ComputeTangentAtEdgeNode(int edge, int node,
                                                  VKMMathVector& tangent) const {
  // Node 0 is refused because it would match the unjoined ends of a dropped edge.
  if (!_network->HasEdge(edge) || node == 0) return 1;
  const Edge& record = _network->edges[edge];
  const VKMEdge& current = *record.Current();
  if (!current.GetCurve()) return 1;
  if (node == record.ends[kStartSide].node) {
    tangent = current.EvalTangent(current.GetLimits().GetLow());
  } else if (node == record.ends[kEndSide].node) {
    // Negated so that the tangent leaves the node at this end too. An edge with both ends at the
    // node answers for its start.
    tangent = -current.EvalTangent(current.GetLimits().GetHigh());
  } else {
    return 1;
  }
  return 0;
}
