/*
 * Holds the network as a graph of nodes and signed steps, finds shortest ways through it, and
 * judges whether a cycle may become a loop. The constructor copies ends and lengths, so later
 * changes to the network do not reach the graph. Use then records which directions of an edge are
 * spent, and both the path search and CheckLoop read those counts, so their answers change with
 * each loop recorded. Node paths are turned into edge paths wherever a length or a use count is
 * needed.
 */
#include "network/engine/CycleGraph.h"

#include <functional>
#include <limits>
#include <queue>

#include "network/engine/Network.h"
#include "platform/topology/VKMEdge.h"

namespace vkm::network {
namespace {

/// It equals the distance of a node that has not been reached, so a blocked edge can lead to one.
constexpr double kBlocked = std::numeric_limits<double>::max();

/// A cycle of at most this many nodes cannot have a chord.
constexpr int kTriangle = 3;

/// What a used edge counts for when a cycle is checked, and what a new edge of the cycle adds.
constexpr double kUnitLength = 1;

bool Runs(const EdgePath& steps, int step) { return Holds(steps, step) || Holds(steps, -step); }

}  // namespace

CycleGraph::CycleGraph(const Network& network) : _fewestEdges(network.IsFirstVersion() ? 1 : 2) {
  for (const Edge& edge : network.edges) {
    _arcs.Append(Arc{edge.ends[kStartSide].node, edge.ends[kEndSide].node});
    _lengths.Append(edge.modified ? edge.modified->CalcLength() : edge.length);
  }
  // The size has to be set before the loop, since NodeCount and HasNode read it from this list.
  _links.Resize(network.nodes.Size());
  for (int node = 1; node <= NodeCount(); ++node) {
    for (const int end : network.nodes[node].ring) {
      const int neighbour = network.EndAt(OppositeEnd(end)).node;
      if (HasNode(neighbour)) _links[node].push_back({EdgeOfEnd(end), neighbour});
    }
    // A separate pass, because the lowest edge to a neighbour is known only once all links of the
    // node are in place. Parallel edges thus share one step, and the search sees a single edge
    // between two nodes.
    for (Link& link : _links[node])
      link.firstStep = StepOver(FirstEdge(node, link.neighbour), node);
  }
}

const std::vector<CycleGraph::Link>& CycleGraph::LinksOf(int node) const {
  static const std::vector<Link> kNone;
  return HasNode(node) ? _links[node] : kNone;
}

std::vector<int> CycleGraph::Neighbours(int node) const {
  std::vector<int> neighbours;
  for (const Link& link : LinksOf(node)) neighbours.push_back(link.neighbour);
  return neighbours;
}

int CycleGraph::LowestEdge(int a, int b, int except) const {
  int lowest = 0;
  for (const Link& link : LinksOf(a)) {
    if (link.neighbour != b || link.edge == except) continue;
    if (lowest == 0 || link.edge < lowest) lowest = link.edge;
  }
  return lowest;
}

int CycleGraph::LastEdge(int a, int b) const {
  int highest = 0;
  for (const Link& link : LinksOf(a)) {
    if (link.neighbour == b) highest = std::max(highest, link.edge);
  }
  return highest;
}

bool CycleGraph::HasEdgeUsedOnce() const {
  return std::ranges::any_of(_arcs, [](const Arc& arc) { return std::abs(arc.use) == 1; });
}

void CycleGraph::Use(int step) {
  int& use = _arcs[std::abs(step)].use;
  const int direction = step > 0 ? 1 : -1;
  // A second use fills the edge whatever its direction. Step -4 stores -1, after which -4 is taken
  // and 4 is still free; one more use stores kFull.
  use = use == 0 ? direction : kFull;
}

bool CycleGraph::IsTaken(int step) const {
  return IsFull(step) || _arcs[std::abs(step)].use * step > 0;
}

EdgePath CycleGraph::ConvertNodePathToEdgePath(const NodePath& nodes) const {
  EdgePath steps;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int previous = steps.empty() ? 0 : std::abs(steps.back());
    // Leaving out the previous edge matters for a cycle of two nodes. If edges 3 and 5 join them,
    // it goes out over 3 and back over 5; if only 3 does, the way back finds no edge and the path
    // has one step. Pairs of nodes without an edge are skipped silently.
    const int edge = LowestEdge(nodes[i], nodes[(i + 1) % nodes.size()], previous);
    if (edge != 0) steps.push_back(StepOver(edge, nodes[i]));
  }
  return steps;
}

double CycleGraph::LengthOf(const NodePath& nodes) const {
  double length = 0;
  for (const int step : ConvertNodePathToEdgePath(nodes)) length += _lengths[std::abs(step)];
  return length;
}

// Dijkstra's search. Of equally short ways the last found wins, also into a settled node.
VKMRawCollint CycleGraph::FindPredecessors(int from, int blockedEdge,
                                           const Lengths& lengths) const {
  VKMRawCollint predecessors(std::vector<int>(NodeCount(), 0));
  VKMRawColldouble distances(std::vector<double>(NodeCount(), kBlocked));
  using Reached = std::pair<double, int>;
  std::priority_queue<Reached, std::vector<Reached>, std::greater<>> front;
  distances[from] = 0;
  front.emplace(0, from);
  while (!front.empty()) {
    const auto [distance, node] = front.top();
    front.pop();
    // A shorter way has been found since this entry was queued, so the entry is out of date.
    if (distance > distances[node]) continue;
    for (const Link& link : _links[node]) {
      const int edge = std::abs(link.firstStep);
      const bool isBlocked = edge == blockedEdge || IsTaken(link.firstStep);
      const double sum = isBlocked ? kBlocked : distance + lengths[edge];
      double& best = distances[link.neighbour];
      // A blocked edge gives the same value as an unreached node. The predecessor is therefore set
      // but nothing is queued: such a node can end a way without being passed through, and any
      // real way found later replaces it.
      if (sum <= best) predecessors[link.neighbour] = node;
      if (sum < best) {
        best = sum;
        front.emplace(sum, link.neighbour);
      }
    }
  }
  return predecessors;
}

CycleGraph::Route CycleGraph::FindMinPathBetweenTwoNodes(int from, int to, int closingEdge,
                                                         bool blocksClosingEdge,
                                                         const Lengths& lengths) const {
  if (!HasNode(from) || !HasNode(to) || from == to) return {};
  if (closingEdge != 0) {
    if (!HasEdge(closingEdge) || IsFull(closingEdge)) return {};
    const Arc& arc = _arcs[closingEdge];
    // The way runs from `from` to `to`, so the closing edge is run back into `from`. If it starts
    // there, that is its positive step, otherwise the negative one, and that direction must still
    // be free.
    if (from == arc.startNode && IsTaken(closingEdge)) return {};
    if (from == arc.endNode && IsTaken(-closingEdge)) return {};
  }

  const VKMRawCollint predecessors =
      FindPredecessors(from, blocksClosingEdge ? closingEdge : 0, lengths);
  NodePath nodes{to};
  while (nodes.back() != from) {
    // Rounding can swallow a tiny edge, and make two nodes each other's predecessor.
    const int previous = predecessors[nodes.back()];
    // As many nodes as the graph has, without `from` among them, means that one is repeated, so
    // the walk is circling.
    if (previous == 0 || std::ssize(nodes) == NodeCount()) return {};
    nodes.push_back(previous);
  }
  std::ranges::reverse(nodes);
  const double length = LengthOf(nodes);
  return {std::move(nodes), length};
}

const CycleGraph::Route& CycleGraph::Shorter(const Route& forth, const Route& back) {
  // Returns one of its arguments by reference, so both must outlive the result;
  // IsShortestConnection compares addresses to learn which one won.
  return forth.nodes.empty() || (!back.nodes.empty() && back.length < forth.length) ? back : forth;
}

// The ends of the chain of the steps that one loop uses already: two zeros when there are no such
// steps, and nothing when they fall apart.
std::optional<std::pair<int, int>> CycleGraph::EndsOfOpenChain(const EdgePath& steps) const {
  const auto isOpen = [this](int step) { return UseCount(step) == 1; };

  // What follows the first run comes before it, so that a run may wrap round the end of the path.
  EdgePath chain = steps;
  // If steps 1, 2, 3, 4 have 4 and 1 open, the rotation gives 2, 3, 4, 1, and the open steps stand
  // together as 4, 1.
  std::ranges::rotate(chain,
                      std::find_if_not(std::ranges::find_if(chain, isOpen), chain.end(), isOpen));
  std::erase_if(chain, std::not_fn(isOpen));
  if (chain.empty()) return std::pair(0, 0);

  const Arc& first = _arcs[std::abs(chain.front())];
  // Each further edge moves the end it touches to its far node: after an edge from 3 to 5, an edge
  // from 5 to 7 turns the ends 5 and 3 into 7 and 3.
  std::pair ends(first.endNode, first.startNode);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const Arc& arc = _arcs[std::abs(chain[i])];
    const auto extend = [&arc](int& node) {
      if (node != arc.endNode && node != arc.startNode) return false;
      node = node == arc.endNode ? arc.startNode : arc.endNode;
      return true;
    };
    if (!extend(ends.first) && !extend(ends.second) && i + 1 < chain.size()) return std::nullopt;
  }
  return ends;
}

// Whether the cycle takes the best way between two of its nodes, when the loops found are cheap to
// follow.
bool CycleGraph::IsShortestConnection(const NodePath& cycle, const EdgePath& steps, int from,
                                      int to, int newEdge) const {
  Lengths lengths = _lengths;
  for (int edge = 1; edge <= EdgeCount(); ++edge) {
    // Used edges cost one unit whatever their real length, and unused edges of the cycle cost one
    // unit extra, which draws the search along the loops found.
    if (UseCount(edge) != 0) lengths[edge] = kUnitLength;
  }
  for (const int step : steps) {
    if (UseCount(step) == 0) lengths[std::abs(step)] += kUnitLength;
  }
  const Route forth = FindMinPathBetweenTwoNodes(from, to, newEdge, true, lengths);
  const Route back = FindMinPathBetweenTwoNodes(to, from, newEdge, true, lengths);
  // This also covers the two zeros for a cycle without open steps, as node 0 does not exist.
  if (forth.nodes.empty() && back.nodes.empty()) return true;

  const auto liesOnCycle = [&](const Route& route) {
    return std::ranges::all_of(ConvertNodePathToEdgePath(route.nodes),
                               [&](int step) { return Runs(steps, step); });
  };
  const bool areRivals =
      forth.nodes.size() == back.nodes.size() && forth.length == back.length &&
      !std::ranges::all_of(back.nodes, [&](int node) { return Holds(forth.nodes, node); });
  if (areRivals) return liesOnCycle(forth) && liesOnCycle(back);

  const Route& shorter = Shorter(forth, back);
  const Route& other = &shorter == &forth ? back : forth;
  // A best way on the cycle is accepted unless the opposite way touches the cycle between its
  // ends; a best way off the cycle is accepted only if it runs wholly over unused edges.
  if (liesOnCycle(shorter)) {
    return std::ranges::none_of(
        other.nodes, [&](int node) { return node != from && node != to && Holds(cycle, node); });
  }
  return std::ranges::all_of(ConvertNodePathToEdgePath(shorter.nodes),
                             [this](int step) { return UseCount(step) == 0; });
}

bool CycleGraph::CheckLoop(const NodePath& cycle, int a, int b) const {
  if (std::ssize(cycle) <= kTriangle) return true;
  const EdgePath steps = ConvertNodePathToEdgePath(cycle);
  if (IsTooShort(steps)) return false;

  const auto isNew = [this](int step) { return UseCount(step) == 0; };
  const auto lastNew = std::find_if(steps.rbegin(), steps.rend(), isNew);
  // A later loop has to join the loops found, so it needs both a used and an unused edge.
  if (lastNew == steps.rend() || std::ranges::all_of(steps, isNew)) return false;

  const auto ends = EndsOfOpenChain(steps);
  if (!ends) return false;
  // The used steps already span exactly the gap that the cycle closes, so no search is needed.
  if (*ends == std::pair(a, b) || *ends == std::pair(b, a)) return true;
  return IsShortestConnection(cycle, steps, ends->first, ends->second, std::abs(*lastNew));
}

}  // namespace vkm::network
