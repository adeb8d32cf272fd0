/*
 * Finds the loops of a network by growing shortest cycles round one start node after another. Run
 * picks the start nodes, GrowLoopsAt goes round each of them through ComputeMinPath, and every
 * cycle accepted is recorded in the graph, which changes the ways and checks for the next one. The
 * list of open edges holds the edges at the start node that wait for their second loop.
 * ComputeShortestCycles replaces the stored search, runs it and copies its cycles into the
 * network; the engine methods at the end work on that stored search.
 */
#include "network/engine/CycleSearch.h"

#include <set>

#include "VKMBvqNetworkEngine.h"
#include "network/engine/Network.h"
#include "platform/base/VKMHWBOutput.h"

namespace vkm::network {
namespace {

/// Makes the first version's paths prefer unused edges.
constexpr double kUsedEdgePenalty = 1000;

std::set<int> EdgesOf(const EdgePath& steps) {
  std::set<int> edges;
  for (const int step : steps) edges.insert(std::abs(step));
  return edges;
}

/// The node `offset` places from a position of a cycle.
int NodeBeside(const NodePath& nodes, NodePath::const_iterator at, int offset) {
  // Adding the size keeps the index from going negative: in a cycle of 5 nodes, offset -1 from
  // position 0 gives 4.
  return nodes[(at - nodes.begin() + offset + std::ssize(nodes)) % std::ssize(nodes)];
}

int OtherNeighbourOn(const NodePath& nodes, int node, int neighbour) {
  const auto at = std::ranges::find(nodes, node);
  const int after = NodeBeside(nodes, at, 1);
  return after == neighbour ? NodeBeside(nodes, at, -1) : after;
}

}  // namespace

// The graph must be declared ahead of the other members that are built from it. The flag lists
// have one place more than there are nodes, because nodes count from 1.
CycleSearch::CycleSearch(const Network& network)
    : _graph(network),
      _isFirstVersion(network.IsFirstVersion()),
      _lengths(_graph.PlainLengths()),
      _hasStarted(_graph.NodeCount() + 1),
      _isOnLoop(_graph.NodeCount() + 1) {}

void CycleSearch::Run() {
  // Each start node is flagged, and flagged nodes are not chosen again, so this phase ends.
  for (int start = FirstStartNode(); start != 0; start = BusiestFrontierNode()) {
    _hasStarted[start] = true;
    GrowLoopsAt(start, true);
  }
  // The second phase drops the checks, to close edges that still have a loop on one side only. It
  // stops when no such edge is left or the node numbers run out.
  for (int start = 1; _graph.HasNode(start) && _graph.HasEdgeUsedOnce();) {
    GrowLoopsAt(start, false);
    const int next = FirstNodeNextToLoops();
    start = next != 0 ? next : start + 1;
    if (_graph.HasNode(start)) _hasStarted[start] = true;
  }
}

// One of the largest valence, and if possible away from nodes of two edges.
int CycleSearch::FirstStartNode() const {
  constexpr int kThroughValence = 2;
  // Starting from two shuts out nodes with a single edge. If no node has two edges the answer is
  // 0, and Run records nothing.
  int largest = kThroughValence;
  for (int node = 1; node <= _graph.NodeCount(); ++node) {
    largest = std::max(largest, _graph.Valence(node));
  }
  const auto isJunction = [this](int node) { return _graph.Valence(node) > kThroughValence; };
  int first = 0;
  for (int node = 1; node <= _graph.NodeCount(); ++node) {
    if (_graph.Valence(node) != largest) continue;
    if (std::ranges::all_of(_graph.Neighbours(node), isJunction)) return node;
    if (first == 0) first = node;
  }
  return first;
}

// Of the nodes with a used edge that have not started, the one with the most unused edges.
int CycleSearch::BusiestFrontierNode() const {
  int busiest = 0;
  int mostUnused = 0;
  for (int node = 1; node <= _graph.NodeCount(); ++node) {
    if (_hasStarted[node]) continue;
    int unused = 0;
    for (const int neighbour : _graph.Neighbours(node)) {
      unused += _graph.UseCount(_graph.FirstEdge(node, neighbour)) == 0;
    }
    // A node with all edges unused does not touch the loops yet, and one with none unused has
    // nothing to add. With 3 of 4 unused a node beats one with 2 of 5; on a tie the lower number
    // stays.
    if (unused > mostUnused && unused < _graph.Valence(node)) {
      busiest = node;
      mostUnused = unused;
    }
  }
  return busiest;
}

int CycleSearch::FirstNodeNextToLoops() const {
  const auto isOnLoop = [this](int node) -> bool { return _isOnLoop[node]; };
  for (int node = 1; node <= _graph.NodeCount(); ++node) {
    if (isOnLoop(node) || _hasStarted[node]) continue;
    if (std::ranges::any_of(_graph.Neighbours(node), isOnLoop)) return node;
  }
  return 0;
}

void CycleSearch::GrowLoopsAt(int start, bool checks) {
  const std::vector<int> neighbours = _graph.Neighbours(start);
  VKMRawCollint marks;
  int target = 0;
  do {
    for (int edge = 1; _isFirstVersion && edge <= _graph.EdgeCount(); ++edge) {
      // Applied to a fresh copy of the lengths for each call, so the penalty does not pile up: a
      // used edge of length 5 counts 1005 each time.
      if (_graph.UseCount(edge) != 0) _lengths[edge] += kUsedEdgePenalty;
    }
    int next = 0;
    ComputeMinPath(start, target, neighbours, marks, checks, next);
    _lengths = _graph.PlainLengths();
    target = next;
  } while (target != 0);
}

std::optional<CycleSearch::Candidate> CycleSearch::FindCandidate(int start, int neighbour,
                                                                 bool checks) const {
  const int edge = _graph.LastEdge(start, neighbour);
  if (edge == 0) return std::nullopt;
  const auto forth = _graph.FindMinPathBetweenTwoNodes(start, neighbour, edge, true, _lengths);
  const auto back = _graph.FindMinPathBetweenTwoNodes(neighbour, start, edge, true, _lengths);
  // The search may weigh edges with the penalty, but the length kept here is the plain one, so
  // candidates are later compared by their true length.
  const auto& [nodes, length] = CycleGraph::Shorter(forth, back);
  const EdgePath steps = _graph.ConvertNodePathToEdgePath(nodes);
  // A missing way has no steps and is dropped here as too short. So is a cycle whose nodes all lie
  // on one known loop, which would only cut across that loop or repeat it.
  if (_graph.IsTooShort(steps) || LiesOnOneLoop(nodes)) return std::nullopt;
  if (checks && !_loops.empty() && !_graph.CheckLoop(nodes, neighbour, start)) return std::nullopt;
  return Candidate{{nodes, steps}, length, neighbour};
}

bool CycleSearch::LiesOnOneLoop(const NodePath& nodes) const {
  return std::ranges::any_of(_loops, [&](const Cycle& loop) {
    return std::ranges::all_of(nodes, [&](int node) { return Holds(loop.nodes, node); });
  });
}

bool CycleSearch::IsWorthRecording(const Cycle& cycle, bool checks) const {
  const std::set<int> edges = EdgesOf(cycle.steps);
  const bool isKnown = std::ranges::any_of(_loops, [&](const Cycle& loop) {
    // Direction and starting point do not matter, only the set of edges. Looking up one edge first
    // avoids building a set for most loops that differ.
    return edges.contains(std::abs(loop.steps.front())) && EdgesOf(loop.steps) == edges;
  });
  if (isKnown) return false;
  return !checks || _graph.CheckLoop(cycle.nodes, cycle.nodes.front(), cycle.nodes.back());
}

void CycleSearch::Record(const Cycle& cycle) {
  _loops.push_back(cycle);
  for (const int node : cycle.nodes) _isOnLoop[node] = true;
  // From here on the graph treats these directions as taken, so candidates found earlier may fail
  // a check that they passed before.
  for (const int step : cycle.steps) _graph.Use(step);
}

// Answers how many of them were open already.
int CycleSearch::OpenEdgesAt(int start, const EdgePath& steps) {
  std::vector<int> startEdges = _graph.Neighbours(start);
  for (int& neighbour : startEdges) neighbour = _graph.FirstEdge(start, neighbour);
  int alreadyOpen = 0;
  for (const int step : steps) {
    const int edge = std::abs(step);
    // Full edges have both their loops. The test reads the use counts, so the cycle has to be
    // recorded before this is called.
    if (!Holds(startEdges, edge) || _graph.IsFull(edge)) continue;
    if (Holds(_openEdges, edge)) {
      ++alreadyOpen;
    } else {
      _openEdges.push_back(edge);
    }
  }
  return alreadyOpen;
}

// Records a cycle so that it runs an open edge against the last loop that holds it.
bool CycleSearch::RecordAcross(int start, int openStep, Cycle cycle) {
  const auto across = std::find_if(_loops.rbegin(), _loops.rend(), [&](const Cycle& loop) {
    return Holds(loop.steps, openStep) || Holds(loop.steps, -openStep);
  });
  if (across == _loops.rend()) return false;
  if (Holds(across->steps, openStep)) {
    // The first node stays in place while the rest turn round. Nodes 1, 2, 3 with steps -4, -5, 6
    // become nodes 1, 3, 2 with steps -6, 5, 4, so that each step still leaves its own node.
    std::reverse(cycle.nodes.begin() + 1, cycle.nodes.end());
    std::ranges::reverse(cycle.steps);
    for (int& step : cycle.steps) step = -step;
  }
  Record(cycle);
  OpenEdgesAt(start, cycle.steps);
  // The edge now has a loop on both sides and no longer waits for one.
  std::erase(_openEdges, std::abs(openStep));
  return true;
}

// Goes round the start node from the loop recorded last, over one open edge after another.
CycleSearch::Fan CycleSearch::FanOut(int start, std::vector<Candidate>& candidates, bool checks) {
  const int alreadyOpen = OpenEdgesAt(start, _loops.back().steps);
  // The last loop met only edges that were waiting already, and no others wait, so the ring round
  // the start node is closed.
  if (alreadyOpen == std::ssize(_openEdges)) _openEdges.clear();

  const auto isOpen = [this](int step) { return Holds(_openEdges, std::abs(step)); };
  while (!std::ranges::all_of(candidates, &Candidate::isUsed)) {
    const std::size_t loopsBefore = _loops.size();
    for (Candidate& candidate : candidates) {
      if (candidate.isUsed) continue;
      const Cycle& cycle = candidate.cycle;
      candidate.isUsed = true;
      if (!IsWorthRecording(cycle, checks)) continue;
      const auto openCount = std::ranges::count_if(cycle.steps, isOpen);
      if (openCount == 0) {
        // No open edge touches this candidate yet. It is kept for the next pass, since a loop
        // recorded in between may open one of its edges.
        candidate.isUsed = false;
      } else if (openCount > 1) {
        // The message service, silent unless the program redirects it, takes the line that
        // reports the candidate left out.
        VKMHWBOutput::GetOut() << "**** Il y a plus d'une arete commune dans ce chemin !!!!!\n";
      } else if (!RecordAcross(start, *std::ranges::find_if(cycle.steps, isOpen), cycle)) {
        return Fan::Failed;
      }
    }
    // A pass that records nothing would repeat itself without end.
    if (_loops.size() == loopsBefore) return Fan::Stalled;
  }
  return Fan::Complete;
}

int CycleSearch::NextTarget(int start, int target, const std::vector<Candidate>& candidates) const {
  const NodePath& nodes = _loops.back().nodes;
  const auto at = std::ranges::find(nodes, start);
  // The distance is tested first, so that the node after the start is read only if it exists.
  const bool leadsOn = nodes.end() - at > 2 &&
                       std::ranges::find(candidates, at[1], &Candidate::target) != candidates.end();
  const int next = leadsOn ? at[1] : target;
  const int edge = _graph.LastEdge(start, next);
  // Once the edge towards the next node has both its loops, the search turns to the node before
  // the start.
  return edge != 0 && _graph.IsFull(edge) ? NodeBeside(nodes, at, -1) : next;
}

bool CycleSearch::ComputeMinPath(int start, int target, const std::vector<int>& neighbours,
                                 VKMRawCollint& marks, bool checks, int& next) {
  // Cleared before any early return, so that a refused call also ends the loop in GrowLoopsAt.
  next = 0;
  if (!_graph.HasNode(start) || neighbours.empty()) return false;
  if (target != 0 && !Holds(neighbours, target)) return false;
  marks.Resize(static_cast<int>(neighbours.size()));
  for (int i = 1; i <= marks.Size(); ++i) {
    // The marks count from 1 and the neighbours from 0. Target 0 stands for all neighbours and
    // marks each of them.
    if (target == 0 || neighbours[i - 1] == target) marks[i] = 1;
  }
  if (const int edge = _graph.LastEdge(start, target); edge != 0 && _graph.IsFull(edge)) {
    return false;
  }

  _openEdges.clear();
  Fan fan = Fan::Complete;
  do {
    next = 0;
    std::vector<Candidate> candidates;
    for (const int neighbour : target == 0 ? neighbours : std::vector{target}) {
      if (auto candidate = FindCandidate(start, neighbour, checks))
        candidates.push_back(*candidate);
    }
    if (candidates.empty()) return true;

    Candidate& shortest = *std::ranges::min_element(candidates, {}, &Candidate::length);
    shortest.isUsed = true;
    // The shortest cycle goes in first and in the direction found; FanOut then lays the others
    // against it.
    Record(shortest.cycle);
    if (target == 0) {
      fan = FanOut(start, candidates, checks);
      if (fan == Fan::Failed) return false;
    } else {
      // The cycle passes the start node over two edges. Having come by one, the search goes on
      // with the other and so moves round the node.
      shortest.target = OtherNeighbourOn(shortest.cycle.nodes, start, target);
    }
    // Another round follows only if the fan used up its candidates and more than one edge still
    // waits. With a given target nothing is put on the waiting list, so there is one round.
    next = NextTarget(start, shortest.target, candidates);
  } while (fan == Fan::Complete && _openEdges.size() > 1);
  return true;
}

int Network::ComputeShortestCycles() {
  constexpr int kNodesNotComputed = 1;
  constexpr int kNormalsNotComputed = 2;
  // Old loops go even if the call then fails, so a result of 1 or 2 leaves none behind.
  ClearLoops();
  if (!areNodesComputed) return kNodesNotComputed;
  if (!areNormalsComputed) return kNormalsNotComputed;
  *cycleSearch = CycleSearch(*this);
  cycleSearch->Run();

  for (Edge& edge : edges) edge.loops = {};
  for (const CycleSearch::Cycle& cycle : cycleSearch->Loops()) {
    Loop loop;
    for (const int step : cycle.steps) {
      const LoopEntry entry{std::abs(step), step < 0 ? kStartSide : kEndSide};
      loop.entries.push_back(entry);
      // The loop is appended after its entries, so its number is the present size plus one: the
      // first loop is 1, and 0 is left for no loop. Loops that run an edge in opposite directions
      // fill its two places.
      edges[entry.edge].loops[1 - entry.side] = loops.Size() + 1;
    }
    loops.Append(std::move(loop));
  }
  // Continuity::WithFace gives no verdict until this is set.
  areLoopsComputed = true;
  return 0;
}

}  // namespace vkm::network

int VKMBvqNetworkEngine::ComputeMinPath(int start, int target, VKMRawCollint& neighbours,
                                        VKMRawCollint& marks, unsigned char check, int& next) {
  // Works on the stored search, so the loops it finds there are added to those of earlier calls.
  return _network->cycleSearch->ComputeMinPath(start, target, neighbours.AsVector(), marks,
                                               check != 0, next);
}

int VKMBvqNetworkEngine::FindMinPathBetweenTwoNodes(int from, int to, VKMRawCollint& path,
                                                    double& length, int excludedEdge,
                                                    unsigned char block) const {
  const auto& graph = _network->cycleSearch->Graph();
  const auto route =
      graph.FindMinPathBetweenTwoNodes(from, to, excludedEdge, block != 0, graph.PlainLengths());
  path = VKMRawCollint(route.nodes);
  length = route.length;
  // The count of nodes is also the sign of success: 0 means no way. The length includes the step
  // back from the last node to the first, if an edge joins them.
  return path.Size();
}

int VKMBvqNetworkEngine::ConvertNodePathToEdgePath(const VKMRawCollint& nodePath,
                                                   VKMRawCollint& edgePath) const {
  const auto& graph = _network->cycleSearch->Graph();
  edgePath = VKMRawCollint(graph.ConvertNodePathToEdgePath(nodePath.AsVector()));
  return 1;
}

bool VKMBvqNetworkEngine::CheckLoop(const VKMRawCollint& nodePath, int a, int b) const {
  return _network->cycleSearch->Graph().CheckLoop(nodePath.AsVector(), a, b);
}
