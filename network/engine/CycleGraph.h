#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/VKMList.h"

namespace vkm::network {

struct Network;

/// A cycle of nodes: the last is followed by the first.
using NodePath = std::vector<int>;

/// Steps between nodes: -e from the start end of edge e to its end end, and e the other way.
using EdgePath = std::vector<int>;

inline bool Holds(const std::vector<int>& values, int value) {
  return std::ranges::find(values, value) != values.end();
}

/// The graph of a network, in which each edge can serve two loops, one in each direction.
class CycleGraph {
public:
  /// The length that each edge counts for.
  using Lengths = VKMRawColldouble;

  struct Route {
    NodePath nodes;     ///< Empty when there is no way.
    double length = 0;  ///< In plain lengths, the step back to the first node included.
  };

  CycleGraph() = default;
  explicit CycleGraph(const Network& network);

  int NodeCount() const { return _links.Size(); }
  int EdgeCount() const { return _arcs.Size(); }
  bool HasEdge(int edge) const { return edge >= 1 && edge <= EdgeCount(); }
  bool HasNode(int node) const { return node >= 1 && node <= NodeCount(); }
  int Valence(int node) const { return static_cast<int>(_links[node].size()); }
  const Lengths& PlainLengths() const { return _lengths; }

  /// The far node of each edge at a node, in ring order.
  std::vector<int> Neighbours(int node) const;

  /// The lowest and the highest edge that joins two nodes, or 0.
  int FirstEdge(int a, int b) const { return LowestEdge(a, b, 0); }
  int LastEdge(int a, int b) const;

  /// By how many loops the edge of a step is used: 0, 1 or 2.
  int UseCount(int step) const { return std::abs(_arcs[std::abs(step)].use); }
  bool IsFull(int step) const { return UseCount(step) == kFull; }
  bool HasEdgeUsedOnce() const;
  void Use(int step);

  EdgePath ConvertNodePathToEdgePath(const NodePath& nodes) const;
  double LengthOf(const NodePath& nodes) const;  ///< In plain lengths.

  /// The shortest way that `closingEdge`, unless it is 0, can close into a loop. When `to` can be
  /// reached only over a blocked edge, the way ends with that edge.
  Route FindMinPathBetweenTwoNodes(int from, int to, int closingEdge, bool blocksClosingEdge,
                                   const Lengths& lengths) const;

  /// The shorter of that way and the way back; the former on a tie.
  static const Route& Shorter(const Route& forth, const Route& back);

  /// Whether a cycle has too few edges to be a loop: none, or in the second version one.
  bool IsTooShort(const EdgePath& steps) const { return std::ssize(steps) < _fewestEdges; }

  /// Whether a cycle that closes between `a` and `b` leans on the loops found as a face would.
  bool CheckLoop(const NodePath& cycle, int a, int b) const;

private:
  static constexpr int kFull = 2;

  struct Arc {
    int startNode = 0;
    int endNode = 0;
    int use = 0;  ///< The sign of the one step that uses it, or `kFull`.
  };

  /// An edge seen from one of its nodes.
  struct Link {
    int edge = 0;
    int neighbour = 0;
    int firstStep = 0;  ///< Over the lowest edge to that neighbour.
  };

  const std::vector<Link>& LinksOf(int node) const;
  int LowestEdge(int a, int b, int except) const;
  int StepOver(int edge, int from) const { return _arcs[edge].endNode == from ? edge : -edge; }
  bool IsTaken(int step) const;
  std::optional<std::pair<int, int>> EndsOfOpenChain(const EdgePath& steps) const;
  VKMRawCollint FindPredecessors(int from, int blockedEdge, const Lengths& lengths) const;
  bool IsShortestConnection(const NodePath& cycle, const EdgePath& steps, int from, int to,
                            int newEdge) const;

  VKMList<Arc> _arcs;
  VKMList<std::vector<Link>> _links;
  Lengths _lengths;
  int _fewestEdges = 1;
};

}  // namespace vkm::network
