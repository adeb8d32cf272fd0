// Queries for inspecting a network: its labelled nodes, and those on its free border.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "VKMBvqBaseNetworkAlgo.h"
#include "network/engine/Network.h"
#include "network/engine/NodeNormals.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMMathConstants.h"

using namespace vkm::network;

namespace {

constexpr long kFilterByValence = 2;
constexpr std::size_t kMostEdgesOnBorder = 3;

/// Two nodes whose normals, carried along the edge between them, agree across it by less than this
/// (as a cosine) tell nothing of each other's sense; opposed by more, they describe no one surface.
constexpr double kSureAgreement = 0.5;
/// Ends that leave a node this close together, in degrees, may be ringed either way round.
constexpr double kTouchingDegrees = 1;
/// A face of the network turns about its normals by a full turn less the curvature it encloses;
/// the outer border of an open patch by the patch's curvature less a full turn, and a tube's rims
/// by none. A face that turns by at most `kMostTurnOfABorder` is border, one that turns by at
/// least `kLeastTurnOfAFace` a face. Between the two it may be either (a face that encloses a
/// quarter of a sphere's curvature, the border of a patch of three quarters of a sphere, any face
/// of a tetrahedron), and the border is not told.
constexpr double kMostTurnOfABorder = 0.75 * VKMPI;
constexpr double kLeastTurnOfAFace = 1.25 * VKMPI;

/// A normal found from a node's edges alone, with no scan under the node, is that of their plane;
/// where they leave the node farther than this out of one plane (at a crease, or as straight chords
/// across a curved surface) it is the axis of their cone, about which the turns are no surface's.
constexpr double kFarthestOutOfPlaneDegrees = 30;

/// A vector carried along a curve whose tangent turns from `from` to `to`, as the surface normal
/// is along a curve drawn on it.
VKMMathVector Carried(const VKMMathVector& vector, const VKMMathVector& from,
                      const VKMMathVector& to) {
  return vector.Rotated(Cross(from, to), from.GetAngleTo(to));
}

/// For each node, +1 or -1: the sense in which its normal joins those of its neighbours into
/// one side of one surface. Empty when the normals describe no such side.
std::vector<int> CoherentSenses(const Network& network) {
  const int nodeCount = network.nodes.Size();
  struct Link {
    int to = 0;
    double agreement = 0;
  };
  std::vector<std::vector<Link>> links(nodeCount + 1);
  for (int edge = 1; edge <= network.edges.Size(); ++edge) {
    if (!network.ActivityEdge(edge)) continue;
    const int startEnd = EdgeVertex(edge, kStartSide);
    const int endEnd = EdgeVertex(edge, kEndSide);
    const int from = network.EndAt(startEnd).node;
    const int to = network.EndAt(endEnd).node;
    if (from == to) continue;
    // Only the parts across the edge tell the sense: at the two ends of a crease, normals that lean
    // along the edge towards each other may lie more than a quarter turn apart on one side of it.
    const VKMMathVector arriving = -network.GetTangenteVertex(endEnd);
    const VKMMathVector carried = Carried(network.nodes[from].normal->Normalized(),
                                          network.GetTangenteVertex(startEnd), arriving);
    const double agreement =
        Dot(carried.Across(arriving), network.nodes[to].normal->Normalized().Across(arriving));
    links[from].push_back({to, agreement});
    links[to].push_back({from, agreement});
  }

  // The surest links first, so that an edge along which the normal is unclear decides nothing
  // that a clear path decides.
  std::vector<int> senses(nodeCount + 1, 0);
  for (int root = 1; root <= nodeCount; ++root) {
    if (senses[root] != 0) continue;
    senses[root] = 1;
    std::priority_queue<std::tuple<double, int, int>> frontier;
    const auto reach = [&](int node) {
      for (const Link& link : links[node]) {
        if (senses[link.to] == 0) {
          frontier.emplace(std::abs(link.agreement), link.to,
                           link.agreement < 0 ? -senses[node] : senses[node]);
        }
      }
    };
    reach(root);
    while (!frontier.empty()) {
      const auto [sureness, node, sense] = frontier.top();
      frontier.pop();
      if (senses[node] != 0) continue;
      senses[node] = sense;
      reach(node);
    }
  }
  for (int node = 1; node <= nodeCount; ++node) {
    for (const Link& link : links[node]) {
      if (senses[node] * senses[link.to] * link.agreement < -kSureAgreement) return {};
    }
  }
  return senses;
}

/// Steps at which an edge's turn is read, besides every break of its curve: so that no corner of
/// a polyline is stepped over, and a smooth curve turns by far less than a half turn in one step.
constexpr int kTurnSteps = 32;

/// How far an edge turns to its left, in radians, as it runs from its start to its end across the
/// surface that the normals of its nodes, taken in their senses, describe. Along the edge that
/// surface's normal is each end's normal carried step by step to the point, weighted by the
/// parameter.
double TurnAlong(const Network& network, int edge, const std::vector<int>& senses) {
  const Edge& record = network.edges[edge];
  const End& start = record.ends[kStartSide];
  const End& end = record.ends[kEndSide];
  const double span = end.parameter - start.parameter;
  if (!(span > 0) || !record.curve) return 0;

  std::vector<double> parameters;
  for (int step = 1; step < kTurnSteps; ++step) {
    parameters.push_back(start.parameter + span * step / kTurnSteps);
  }
  std::ranges::copy(record.curve->GetBreaks(VKMCrvLimits(start.parameter, end.parameter)),
                    std::back_inserter(parameters));
  std::ranges::sort(parameters);
  std::vector<VKMMathVector> tangents{start.tangent};
  std::vector<double> shares{0};
  for (const double parameter : parameters) {
    const VKMMathVector tangent = record.curve->EvalFirstDeriv(parameter);
    if (tangent.IsZero()) continue;
    tangents.push_back(tangent.Normalized());
    shares.push_back((parameter - start.parameter) / span);
  }
  tangents.push_back(end.tangent);
  shares.push_back(1);

  const std::size_t count = tangents.size();
  std::vector<VKMMathVector> fromStart(count), fromEnd(count);
  fromStart.front() = senses[start.node] * network.nodes[start.node].normal->Normalized();
  fromEnd.back() = senses[end.node] * network.nodes[end.node].normal->Normalized();
  for (std::size_t k = 1; k < count; ++k) {
    fromStart[k] = Carried(fromStart[k - 1], tangents[k - 1], tangents[k]);
    fromEnd[count - 1 - k] =
        Carried(fromEnd[count - k], tangents[count - k], tangents[count - 1 - k]);
  }
  double turn = 0;
  for (std::size_t k = 1; k < count; ++k) {
    const VKMMathVector normal = (1 - shares[k]) * fromStart[k] + shares[k] * fromEnd[k];
    if (normal.IsZero()) continue;
    const VKMMathVector from = tangents[k - 1].Across(normal);
    const VKMMathVector to = tangents[k].Across(normal);
    if (from.IsZero() || to.IsZero()) continue;
    const double angle = from.GetAngleTo(to, normal);
    turn += angle > VKMPI ? angle - VKM2PI : angle;
  }
  return turn;
}

/// Whether some node's normal, found from its edges alone, tells no surface: its ends leave it far
/// out of the plane across the normal. Normals given with the network are taken as they are.
bool HasNormalOfNoSurface(const Network& network) {
  if (network.isLoaded) return false;
  const double farthest = std::sin(kFarthestOutOfPlaneDegrees * VKMDegreeToRadian);
  for (const Node& node : network.nodes) {
    if (node.ring.size() < 3) continue;
    const VKMMathVector normal = node.normal->Normalized();
    const auto isFarOut = [&](int end) {
      return std::abs(Dot(network.GetTangenteVertex(end), normal)) > farthest;
    };
    if (std::ranges::any_of(node.ring, isFarOut) && !HasNormalOfScan(network, node)) return true;
  }
  return false;
}

/// The ends of a node in counter-clockwise order about its normal taken in `sense`, each with
/// the angle, in radians, from it to the next.
struct Ring {
  std::vector<int> ends;
  std::vector<double> gaps;
};

Ring RingOf(const Network& network, int node, int sense) {
  const VKMMathVector normal = sense * *network.nodes[node].normal;
  Ring ring{network.nodes[node].ring, {}};
  if (sense < 0) std::ranges::reverse(ring.ends);
  const auto angleOf = [&](int end) {
    const VKMMathVector first = network.GetTangenteVertex(ring.ends.front()).Across(normal);
    return first.AngleTo(network.GetTangenteVertex(end).Across(normal), normal);
  };
  const auto measure = [&] {
    ring.gaps.clear();
    double total = 0;
    for (std::size_t k = 0; k < ring.ends.size(); ++k) {
      // The first end is the origin of the angles, whatever rounding makes of its own.
      const double from = k == 0 ? 0 : angleOf(ring.ends[k]);
      const double to = k + 1 < ring.ends.size() ? angleOf(ring.ends[k + 1]) : 360;
      double gap = to - from;
      if (gap < -kTouchingDegrees) gap += 360;
      ring.gaps.push_back(gap * VKMDegreeToRadian);
      total += gap;
    }
    return std::abs(total - 360) < kTouchingDegrees;
  };
  // A ring given by the caller need not follow the angles: it then takes their order.
  if (!measure()) {
    std::ranges::stable_sort(ring.ends, {}, angleOf);
    measure();
  }
  return ring;
}

/// The nodes of the faces that the edges bound on the surface that the node normals describe,
/// which turn about it, at their corners and along their edges, by less than a real face can: the
/// free border of the network. Each face is traced as a walk that, at every node, leaves by the end
/// just before, clockwise, the one it arrived by. None when the node normals leave that surface
/// unknown, or when a face turns too near the bounds to tell.
std::optional<std::set<int>> NodesOfBorderFaces(const Network& network) {
  if (network.nodes.IsEmpty()) return std::set<int>();
  if (!network.areNormalsComputed) return std::nullopt;
  for (const Node& node : network.nodes) {
    if (node.ring.empty()) continue;
    if (!node.normal || node.normal->IsZero() || !node.normal->IsFinite()) return std::nullopt;
  }
  if (HasNormalOfNoSurface(network)) return std::nullopt;
  const std::vector<int> senses = CoherentSenses(network);
  if (senses.empty()) return std::nullopt;

  const int endCount = 2 * network.edges.Size();
  std::vector<int> before(endCount + 1, 0);  // the end before each, clockwise, at its node
  std::vector<double> gapBefore(endCount + 1, 0);
  for (int node = 1; node <= network.nodes.Size(); ++node) {
    if (network.nodes[node].ring.empty()) continue;
    const Ring ring = RingOf(network, node, senses[node]);
    const std::size_t count = ring.ends.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t previous = (k + count - 1) % count;
      before[ring.ends[k]] = ring.ends[previous];
      gapBefore[ring.ends[k]] = ring.gaps[previous];
    }
  }

  std::vector<double> edgeTurns(network.edges.Size() + 1, 0);
  for (int edge = 1; edge <= network.edges.Size(); ++edge) {
    if (before[EdgeVertex(edge, kStartSide)] != 0 && before[EdgeVertex(edge, kEndSide)] != 0) {
      edgeTurns[edge] = TurnAlong(network, edge, senses);
    }
  }

  std::set<int> border;
  std::vector<bool> isTraced(endCount + 1, false);
  for (int first = 1; first <= endCount; ++first) {
    if (isTraced[first] || before[first] == 0) continue;
    std::vector<int> nodes;
    double turn = 0;
    for (int leaving = first; !isTraced[leaving];) {
      isTraced[leaving] = true;
      const int arriving = OppositeEnd(leaving);
      if (before[arriving] == 0) return std::nullopt;
      nodes.push_back(network.EndAt(arriving).node);
      const int sense = SideOfEnd(leaving) == kStartSide ? 1 : -1;
      turn += sense * edgeTurns[EdgeOfEnd(leaving)] + VKMPI - gapBefore[arriving];
      leaving = before[arriving];
    }
    if (turn > kMostTurnOfABorder && turn < kLeastTurnOfAFace) return std::nullopt;
    if (turn <= kMostTurnOfABorder) border.insert(nodes.begin(), nodes.end());
  }
  return border;
}

VKMRawCollint NodesOfFewEdges(const Network& network) {
  VKMRawCollint nodes;
  for (int node = 1; node <= network.nodes.Size(); ++node) {
    if (network.nodes[node].ring.size() <= kMostEdgesOnBorder) nodes.Append(node);
  }
  return nodes;
}

/// Walks the nodes along the edges between them. Answers why they form no chains, or null.
const char* FindChainingFault(const Network& network, const VKMRawCollint& nodes) {
  std::set<int> unvisited(nodes.begin(), nodes.end());
  std::vector<int> chainEnds;
  while (!unvisited.empty()) {
    const bool startsChain = chainEnds.empty();
    if (startsChain) chainEnds.push_back(unvisited.extract(unvisited.begin()).value());
    const int node = chainEnds.back();
    chainEnds.pop_back();

    int branchCount = 0;
    for (const int end : network.nodes[node].ring) {
      const int neighbour = network.EndAt(OppositeEnd(end)).node;
      if (!unvisited.erase(neighbour)) continue;
      chainEnds.push_back(neighbour);
      ++branchCount;
    }
    if (branchCount > 2) return "Pb de chainage des noeuds de bords libres\n";
    if (branchCount == 2 && !startsChain) {
      return "Fourche dans le chainage des noeuds de bords libres\n";
    }
  }
  return nullptr;
}

}  // namespace

int VKMBvqBaseNetworkAlgo::GetAllVertices(VKMListValVKMMathPoint& points,
                                          VKMListValVKMUnicodeString& labels) const {
  points.RemoveAll();
  labels.RemoveAll();
  const Network& network = *_network;
  std::map<int, int> positionOfNode;
  std::set<int> listedEnds;
  const auto list = [&](int end) {
    if (!listedEnds.insert(end).second) return;
    const int node = network.EndAt(end).node;
    const auto [entry, isNew] = positionOfNode.emplace(node, points.Size() + 1);
    if (isNew) {
      const bool isPlaced = network.HasNode(node) && network.areNormalsComputed;
      points.Append(isPlaced ? network.nodes[node].position : network.NoValue());
      labels.Append(VKMUnicodeString());
    }
    const std::string head = isNew ? "(" + std::to_string(node) + ") -" : "+";
    labels[entry->second] += VKMUnicodeString(head + std::to_string(end));
  };
  for (int loop = 1; loop <= network.loops.Size(); ++loop) {
    for (const LoopEntry& entry : network.ChainOf(loop)) {
      if (!network.HasEdge(entry.edge)) continue;
      list(EdgeVertex(entry.edge, kStartSide));
      list(EdgeVertex(entry.edge, kEndSide));
    }
  }
  return 0;
}

int VKMBvqBaseNetworkAlgo::GetFreeEdges(VKMRawCollint& nodes) const {
  constexpr int kDecimal = 10;
  constexpr int kUnknownBorder = 1;
  nodes.RemoveAll();
  const char* mode = VKMGetEnv("CURVE_NETWORK_FILTER_MODE");
  if (mode && std::strtol(mode, nullptr, kDecimal) == kFilterByValence) {
    nodes = NodesOfFewEdges(*_network);
  } else {
    const auto border = NodesOfBorderFaces(*_network);
    if (!border) return kUnknownBorder;
    for (const int node : *border) nodes.Append(node);
  }
  if (const char* fault = FindChainingFault(*_network, nodes)) {
    VKMHWBOutput::GetOut() << fault;
    nodes.RemoveAll();
    return kUnknownBorder;
  }
  return 0;
}
