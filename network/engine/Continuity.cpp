/*
 * Decides whether faces meet smoothly or in a crease along the edges of a network, and splits the
 * edges round a node into sectors bounded by creases. Across is the way in for one edge: an edge
 * with a face is judged by normals, any other edge by the two loops it separates. The engine
 * methods at the end build a Continuity for a single call, so its cached chains are dropped before
 * the network can change. UpdateCNConstraint stores the codes from which SectorsAt later reads its
 * creases, so GetMedianPlanes depends on those codes being up to date.
 */
#include <algorithm>
#include <unordered_map>

#include "VKMBvqNetworkEngine.h"
#include "VKMCldEdgeFaceServices.h"
#include "VKMCldTolerance.h"
#include "network/engine/Network.h"
#include "platform/topology/VKMEdge.h"

using namespace vkm::network;

namespace {

constexpr int kPositionType = 1;
constexpr int kTangentType = 3;
constexpr int kCreaseConstraint = 1;
constexpr double kDefaultAlignment = 0.1;  // radians

struct Verdict {
  bool isSmooth = false;
  VKMMathVector direction;
};

// A missing verdict still sets a type, the position one, so a caller can tell it from a real
// crease by the result alone: 0 with a verdict, 1 without.
int Deliver(const std::optional<Verdict>& verdict, int& type) {
  type = verdict && verdict->isSmooth ? kTangentType : kPositionType;
  return verdict ? 0 : 1;
}

/// Tells how the faces meet along edges and round nodes. The network must not change meanwhile.
class Continuity {
public:
  // The network's tolerance is in degrees: 9 becomes about 0.157 radians. Zero or a negative value
  // selects the default, about 5.7 degrees.
  Continuity(const VKMBvqNetworkEngine& engine, const Network& network)
      : _engine(engine),
        _network(network),
        _alignment(network.angularTolerance > 0 ? network.angularTolerance * VKMPI / 180
                                                : kDefaultAlignment) {}

  std::optional<Verdict> Across(int edge) {
    if (!_network.HasEdge(edge)) return std::nullopt;
    // The face is asked for first because such an edge needs no loop on either side, while both
    // methods below compare two loops.
    if (_network.InfoOf(edge).face) return WithFace(edge);
    if (!LiesBetweenLoops(edge)) return std::nullopt;
    const bool followsChains = _network.IsFirstVersion() && _network.constraintsMethod == 0;
    return followsChains ? ByChains(edge) : ByCorners(edge);
  }

  std::optional<Verdict> WithFace(int edge) const;
  std::optional<VKMMathVector> CornerNormal(int loop, int node);

  /// Empty where the node does not fall into sectors.
  std::vector<std::vector<int>> SectorsAt(int node);

private:
  bool AreAligned(const VKMMathVector& a, const VKMMathVector& b) const {
    return a.IsParallel(b, _alignment);
  }
  // The sum is taken only for directions that differ; of two aligned ones the first stands for
  // both.
  VKMMathVector MeanDirection(const VKMMathVector& a, const VKMMathVector& b) const {
    return (AreAligned(a, b) ? a : a + b).Normalized();
  }

  bool LiesBetweenLoops(int edge) const;
  bool IsCrease(int edge) const;
  std::optional<std::array<int, 2>> CornerEdges(int loop, int node);
  Verdict ByCorners(int edge);
  std::optional<int> EndAtNextJunction(int end) const;
  std::optional<Verdict> AtJunction(int end) const;
  std::optional<Verdict> ByChains(int edge) const;

  const VKMBvqNetworkEngine& _engine;
  const Network& _network;
  double _alignment;

  /// Chaining a loop takes quadratic time, and each of its edges asks for it again.
  std::unordered_map<int, std::vector<LoopEntry>> _chains;
};

bool Continuity::LiesBetweenLoops(int edge) const {
  int loop0 = 0;
  int loop1 = 0;
  return _engine.GetLoopPartageEdge(edge, loop0, loop1) == 0 && loop0 != 0 && loop1 != 0;
}

bool Continuity::IsCrease(int edge) const {
  // The codes may be fewer than the edges, as before UpdateCNConstraint has sized them. The size
  // test must come first to guard the index, and an edge without a code is no crease.
  return edge <= _network.constraintCodes.Size() && _network.constraintCodes[edge] == kCreaseEdge;
}

std::optional<Verdict> Continuity::WithFace(int edge) const {
  if (!_network.areLoopsComputed || !_network.ActivityEdge(edge)) return std::nullopt;
  const EdgeInfo info = _network.InfoOf(edge);
  if (!info.face || !info.edge->GetCurve()) return std::nullopt;

  Verdict verdict{true, {}};
  const VKMCrvLimits limits = info.edge->GetLimits();
  for (const int side : {kStartSide, kEndSide}) {
    VKMMathPoint position;
    VKMMathVector nodeNormal;
    if (_engine.GetInfoNoeud(_network.edges[edge].ends[side].node, position, nodeNormal) != 0) {
      // A node that yields no normal ends the comparison at once with a smooth verdict, whatever
      // the other end has shown.
      return Verdict{true, {}};
    }
    VKMMathVector faceNormal;
    VKMCldEdgeFaceServices().GetNormalOnEdgeFace(
        info.edge, side == kStartSide ? limits.GetLow() : limits.GetHigh(), info.face, faceNormal);
    // Both ends have to agree, so one end out of tolerance is enough for a crease.
    verdict.isSmooth &= AreAligned(nodeNormal, faceNormal);
  }
  return verdict;
}

// The loop's edges at a node, in the order in which it runs them, if there are exactly two.
std::optional<std::array<int, 2>> Continuity::CornerEdges(int loop, int node) {
  const auto [cached, isNew] = _chains.try_emplace(loop);
  // The chain is computed on the first request for a loop; later requests, for whichever node,
  // read the stored one.
  if (isNew) cached->second = _network.ChainOf(loop);
  const std::vector<LoopEntry>& chain = cached->second;

  const VKMRawCollint nodeEdges(_network.EdgesAt(node));
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (nodeEdges.Locate(chain[i].edge) != 0) positions.push_back(i);
  }
  if (positions.size() != 2) return std::nullopt;
  // The chain is closed, so matches at its first and last entry are neighbours across the seam. In
  // a chain of 5, matches 0 and 4 mean that the loop arrives by entry 4 and leaves by entry 0,
  // hence the swap; matches 2 and 3 are in order already.
  if (positions[0] == 0 && positions[1] == chain.size() - 1) std::swap(positions[0], positions[1]);
  return std::array{chain[positions[0]].edge, chain[positions[1]].edge};
}

std::optional<VKMMathVector> Continuity::CornerNormal(int loop, int node) {
  const auto edges = CornerEdges(loop, node);
  if (!edges) return std::nullopt;
  VKMMathVector first;
  VKMMathVector second;
  _engine.ComputeTangentAtEdgeNode(edges->front(), node, first);
  _engine.ComputeTangentAtEdgeNode(edges->back(), node, second);
  // The order of the two edges sets the sign of the product, which the fold test in ByCorners
  // relies on. Aligned tangents span no plane and give the default vector, which differs from the
  // empty result for a node without a corner.
  return AreAligned(first, second) ? VKMMathVector() : Cross(first, second);
}

Verdict Continuity::ByCorners(int edge) {
  const double resolution = VKMCldTolerance::ResolutionG0(_network.factory);
  const Edge& record = _network.edges[edge];
  const auto isSmoothAt = [&](const End& end) {
    const VKMMathVector first = CornerNormal(record.loops[0], end.node).value_or(VKMMathVector());
    const VKMMathVector second = CornerNormal(record.loops[1], end.node).value_or(VKMMathVector());
    // Without a usable normal on either side there is nothing to compare, so this end does not
    // stand in the way of a smooth verdict.
    if (first.Norm() < resolution || second.Norm() < resolution) return true;

    // Equal and opposite normals are the two sides of one corner: the network ends here.
    const bool isFolded =
        std::abs(first.Norm() - second.Norm()) < resolution && Dot(first, second) < 0;
    return AreAligned(first, second) && !isFolded;
  };
  return {std::ranges::all_of(record.ends, isSmoothAt), {}};
}

// Walks on through nodes of two edges, and gives the end by which it arrives at another node.
std::optional<int> Continuity::EndAtNextJunction(int end) const {
  for (const int firstEdge = EdgeOfEnd(end);;) {
    const int node = _network.EndAt(end).node;
    if (!_network.HasNode(node)) return std::nullopt;
    const std::vector<int>& ring = _network.nodes[node].ring;
    // A node with one edge stops the walk just as a node with three or more does.
    if (ring.size() != 2) return end;
    end = OppositeEnd(ring[0] == end ? ring[1] : ring[0]);
    // Back at the first edge, the chain has closed without meeting a junction; without this test
    // the walk would go round forever.
    if (EdgeOfEnd(end) == firstEdge) return std::nullopt;
  }
}

// Smooth when the edges that bound the two loops at the next junction continue each other, or when
// the chain continues into one of them.
std::optional<Verdict> Continuity::AtJunction(int end) const {
  const auto arrival = EndAtNextJunction(end);
  if (!arrival) return std::nullopt;

  // These are the loops of the edge asked about, not of the edge by which the chain arrives.
  const auto& loops = _network.edges[EdgeOfEnd(end)].loops;
  std::vector<VKMMathVector> bounds;
  for (const int other : _network.nodes[_network.EndAt(*arrival).node].ring) {
    if (bounds.size() == 2 || EdgeOfEnd(other) == EdgeOfEnd(*arrival)) continue;
    const Edge& edge = _network.edges[EdgeOfEnd(other)];
    // An inactive edge met before both bounds are found leaves the junction undecided, even if it
    // borders neither loop.
    if (!edge.isActive) return std::nullopt;
    if (std::ranges::find_first_of(edge.loops, loops) != edge.loops.end()) {
      bounds.push_back(_network.GetTangenteVertex(other));
    }
  }
  if (bounds.size() != 2) return std::nullopt;

  const VKMMathVector own = _network.GetTangenteVertex(*arrival);
  return Verdict{
      AreAligned(bounds[0], bounds[1]) || AreAligned(own, bounds[0]) || AreAligned(own, bounds[1]),
      MeanDirection(bounds[0], bounds[1])};
}

// Both ends are judged alike, so that the verdict does not hang on which end the edge starts from.
std::optional<Verdict> Continuity::ByChains(int edge) const {
  const auto start = AtJunction(EdgeVertex(edge, kStartSide));
  const auto end = AtJunction(EdgeVertex(edge, kEndSide));
  if (!start || !end) return std::nullopt;
  return Verdict{start->isSmooth && end->isSmooth, MeanDirection(start->direction, end->direction)};
}

std::vector<std::vector<int>> Continuity::SectorsAt(int node) {
  // Walks round the node from loop to loop, beginning at an active crease. With edges 1 to 4 in
  // turn and creases 1 and 3, the sectors are {1, 2, 3} and {3, 4, 1}: a crease closes one sector
  // and opens the next.
  const std::vector<int> edges = _network.EdgesAt(node);
  const auto start = std::ranges::find_if(
      edges, [this](int edge) { return _network.ActivityEdge(edge) && IsCrease(edge); });
  if (start == edges.end() || !LiesBetweenLoops(*start)) return {};

  std::vector<std::vector<int>> sectors{{*start}};
  int loop = _network.edges[*start].loops[1];

  // Where an edge lies in three loops, the walk may circle without meeting its start again.
  for (std::size_t step = 0; step < edges.size(); ++step) {
    const auto corner = CornerEdges(loop, node);
    if (!corner) return {};
    // Fetched anew on each step, because adding a sector below may move the stored ones.
    std::vector<int>& sector = sectors.back();
    const int next = corner->front() == sector.back() ? corner->back() : corner->front();
    const auto& loops = _network.edges[next].loops;
    loop = loops[0] == loop ? loops[1] : loops[0];

    // With a single crease the walk ends on the edge that opened the sector, which must not be
    // listed twice.
    if (next != sector.front()) sector.push_back(next);
    if (next == *start) return sectors;
    if (IsCrease(next)) sectors.push_back({next});
  }
  return {};
}

}  // namespace

int VKMBvqNetworkEngine::ComputeLoopsContinuity(int edge, int& type,
                                                VKMMathVector& direction) const {
  const auto verdict = Continuity(*this, *_network).Across(edge);
  direction = verdict ? verdict->direction : VKMMathVector();
  return Deliver(verdict, type);
}

int VKMBvqNetworkEngine::ComputeEdgeFaceContinuity(int edge, int& type,
                                                   VKMMathVector& /*direction*/) const {
  // The direction is left as the caller passed it.
  return Deliver(Continuity(*this, *_network).WithFace(edge), type);
}

int VKMBvqNetworkEngine::ComputeNormalAtLoopNode(int edge, int loop, int node,
                                                 VKMMathVector& normal) const {
  if (edge == 0) return 1;
  const auto corner = Continuity(*this, *_network).CornerNormal(loop, node);
  if (!corner) return 1;
  normal = *corner;
  return 0;
}

int VKMBvqNetworkEngine::UpdateCNConstraint() {
  Network& network = *_network;
  network.adjustmentCodes.RemoveAll();
  // Every edge begins as lying on no node, with a null entry in the edge list; edges skipped below
  // keep both.
  network.constraintCodes = VKMRawCollint(std::vector(GetNbreEdge(), kOnNoNode));
  network.constraintEdges = VKMListPtrVKMEdge(std::vector<VKMEdge*>(GetNbreEdge()));

  Continuity continuity(*this, network);
  int status = 0;
  for (int edge = 1; edge <= GetNbreEdge(); ++edge) {
    const Edge& record = network.edges[edge];
    // Appended before the skip, so that the position of a code stays equal to the edge number.
    network.adjustmentCodes.Append(record.cnConstraint);
    if (record.ends[kStartSide].node == 0 && record.ends[kEndSide].node == 0) continue;

    const auto verdict = continuity.Across(edge);
    if (!verdict) status = 1;
    // An edge without a verdict is stored as a crease and makes the whole call answer 1, but the
    // remaining edges are still handled. A crease constraint on the edge overrules a smooth
    // verdict.
    const bool isSmooth = verdict && verdict->isSmooth && record.cnConstraint != kCreaseConstraint;
    network.constraintCodes[edge] = isSmooth ? kSmoothEdge : kCreaseEdge;
    network.constraintEdges[edge] = network.InfoOf(edge).edge;
  }
  return status;
}

int VKMBvqNetworkEngine::GetConstraintsEdges(VKMListPtrVKMEdge& edges, VKMRawCollint& codes) const {
  edges = _network->constraintEdges;
  codes = _network->constraintCodes;
  return 0;
}

void VKMBvqNetworkEngine::GetMedianPlanes(int node, std::vector<std::vector<int>>& groups) const {
  groups = Continuity(*this, *_network).SectorsAt(node);
  // Callers get at least one group: without sectors, all edges at the node form it together.
  if (groups.empty()) groups.push_back(_network->EdgesAt(node));
}
