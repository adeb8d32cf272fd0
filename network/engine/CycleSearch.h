#pragma once

#include "network/engine/CycleGraph.h"

namespace vkm::network {

/// Finds the loops of a network as short cycles of its graph.
///
/// Loops grow from a well-connected node, one through each of its edges, and then from the nodes
/// where used and unused edges meet. A second phase, without `CheckLoop`, closes what is left open.
class CycleSearch {
public:
  struct Cycle {
    NodePath nodes;
    EdgePath steps;
  };

  CycleSearch() = default;
  explicit CycleSearch(const Network& network);

  void Run();

  /// Records the shortest cycles through `start`, or with a `target` the one through the edge to
  /// it. Gives the neighbour to go on from, or 0. Answers false when it stops early.
  bool ComputeMinPath(int start, int target, const std::vector<int>& neighbours,
                      VKMRawCollint& marks, bool checks, int& next);

  const CycleGraph& Graph() const { return _graph; }
  const std::vector<Cycle>& Loops() const { return _loops; }

private:
  struct Candidate {
    Cycle cycle;
    double length = 0;
    int target = 0;
    bool isUsed = false;
  };

  /// How the attempt to record further loops round a start node has ended.
  enum class Fan { Complete, Stalled, Failed };

  int FirstStartNode() const;
  int BusiestFrontierNode() const;
  int FirstNodeNextToLoops() const;
  void GrowLoopsAt(int start, bool checks);

  std::optional<Candidate> FindCandidate(int start, int neighbour, bool checks) const;
  bool LiesOnOneLoop(const NodePath& nodes) const;
  bool IsWorthRecording(const Cycle& cycle, bool checks) const;
  void Record(const Cycle& cycle);
  int OpenEdgesAt(int start, const EdgePath& steps);
  bool RecordAcross(int start, int openStep, Cycle cycle);
  Fan FanOut(int start, std::vector<Candidate>& candidates, bool checks);
  int NextTarget(int start, int target, const std::vector<Candidate>& candidates) const;

  CycleGraph _graph;
  bool _isFirstVersion = true;
  CycleGraph::Lengths _lengths;  ///< Those of the current pass.
  std::vector<Cycle> _loops;
  std::vector<int> _openEdges;  ///< At the start node, and waiting for their second loop.
  std::vector<bool> _hasStarted;
  std::vector<bool> _isOnLoop;
};

}  // namespace vkm::network
