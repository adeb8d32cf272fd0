// Deforming the edges so that they meet at the nodes: all at once, or node by node.

#include <algorithm>
#include <cmath>

#include "VKMBvqBaseNetworkAlgo.h"
#include "VKMBvqTools_AdjustNode.h"
#include "VKMCldEdgeFaceServices.h"
#include "network/engine/EdgeCourse.h"
#include "network/engine/Network.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/math/VKMTolerance.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"

using namespace vkm::network;

namespace {

// Statuses of the whole-network runs. The numbers overlap: 1 stands for missing nodes or normals
// as well as for a failed rebuild, and 2 for a missing factory as well as for a caught platform
// error.
constexpr int kNodesNotComputed = 1;
constexpr int kRebuildFailed = 1;
constexpr int kRunWithoutFactory = 2;
constexpr int kPlatformError = 2;

// Statuses of `AjustementPourUnNoeud`. `AjustementAuxNoeuds` hands the last nonzero one on, so
// they reach its callers too.
constexpr int kLoneEdge = -1;
constexpr int kBadNode = 2;
constexpr int kNodeWithoutFactory = 3;

// Kept distinct from the other node statuses because `AjustementPourUneMaille` looks for this one
// alone and turns it into `kNodeKept`.
constexpr int kMovedTooFar = 4;

constexpr int kBadLoop = 1;
constexpr int kEmptyLoop = 2;
constexpr int kNodeKept = 3;

/// Points at which an adjusted edge is compared with the edge that it came from.
constexpr int kAdjustmentSamples = 32;

/// Whether an adjustment keeps the node within the G0 tolerance of where it was, and each edge
/// that it would take within that of the input edge it came from, so that no end is dragged along
/// another edge or far from the node, and repeated adjustments do not add up.
bool StaysInTolerance(const Network& network, int node, const VKMMathPoint& point,
                      const std::vector<int>& ring, const VKMListPtrVKMEdge& before,
                      const VKMListPtrVKMEdge& after) {
  const double tolerance = network.toleranceG0;
  // Written as a negated comparison so that a distance that is not a number is refused as well.
  // The stored position must still be the old one here, so the caller moves the node only after
  // this check.
  if (!(point.DistanceTo(network.nodes[node].position) <= tolerance)) return false;
  // The adjuster's lists count from 1 and the ring from 0, so list position 3 belongs to
  // `ring[2]`.
  for (int position = 1; position <= after.Size() && position <= before.Size(); ++position) {
    if (!after[position] || after[position] == before[position]) continue;
    const Edge& edge = network.edges[EdgeOfEnd(ring[position - 1])];
    // `TakeAdjustedEdges` does not take results for types above `Modified`, so their results have
    // no say here.
    if (edge.Type() > EdgeType::Modified || !edge.input) continue;
    const std::optional<double> distance =
        EdgeCourse(*after[position])
            .LargestDistanceFrom(EdgeCourse(*edge.input), kAdjustmentSamples);
    // An edge whose distance cannot be measured does not refuse the adjustment; only a measured
    // excess does.
    if (!distance || *distance > tolerance) return false;
  }
  return true;
}

/// On a loaded network all edges rank alike.
constexpr int kLoadedEdgeCode = 1;

/// Before the first `UpdateCNConstraint` an edge has the caller's code, and counts as smooth.
int AdjustmentCodeOf(const Network& network, int edge) {
  return edge <= network.adjustmentCodes.Size() ? network.adjustmentCodes[edge]
                                                : network.edges[edge].cnConstraint;
}

int CreaseCodeOf(const Network& network, int edge) {
  return edge <= network.constraintCodes.Size() ? network.constraintCodes[edge] : kSmoothEdge;
}

/// Some ends of a node, as the adjuster takes them.
struct NodeLists {
  // The five lists stay parallel: position k in each describes `ends[k - 1]`. Code that maps
  // adjuster results back to ends relies on this order, so no end may be skipped.
  NodeLists(const Network& network, const std::vector<int>& ends) {
    for (const int end : ends) {
      const int edge = EdgeOfEnd(end);
      const EdgeInfo info = network.InfoOf(edge);
      edges.Append(info.edge);
      faces.Append(info.face);
      codes.Append(AdjustmentCodeOf(network, edge));
      planeExclusions.Append(CreaseCodeOf(network, edge));
      sides.Append(SignOfEnd(end));
    }
  }

  void GiveTo(VKMBvqTools_AdjustNode& adjuster) const {
    // The three integer lists share one type, so swapping two of them here would still compile.
    adjuster.SetLists(edges, faces, codes, planeExclusions, sides);
  }

  VKMListPtrVKMEdge edges;
  VKMListPtrVKMCell faces;
  VKMRawCollint codes;
  VKMRawCollint planeExclusions;
  VKMRawCollint sides;
};

/// Undoes the previous adjustment, and judges the edges anew.
int StartRun(VKMBvqNetworkEngine& engine, Network& network) {
  // Both checks come before any change, so a refused run leaves the edges and the
  // `areNodesAdjusted` flag as they were.
  if (!network.areNodesComputed || !network.areNormalsComputed) return kNodesNotComputed;
  if (!network.factory) return kRunWithoutFactory;

  // The tangency results are read by edge number below, so they count only when there is one for
  // each edge.
  const bool startsFromTangency =
      network.isTangencyAdapted && network.tangencyResults.Size() == network.edges.Size();
  for (int number = 1; number <= network.edges.Size(); ++number) {
    if (network.areNodesAdjusted) {
      // The previous result has to go before the tangency result is put in its place; in the
      // opposite order this call would clear the new starting shape.
      network.ReplaceModifiedEdge(number, nullptr);
      network.edges[number].storedType = EdgeType::Input;
    }
    if (startsFromTangency) network.edges[number].modified = network.tangencyResults[number];
  }
  // Lowered before the work starts. The callers raise it again only when the run has succeeded, so
  // a run that stops halfway does not pass for an adjusted network.
  network.areNodesAdjusted = false;
  if (!network.isLoaded) engine.UpdateCNConstraint();
  return 0;
}

/// Collects what each node asks of the ends around it, then rebuilds each edge once.
class EdgeRebuilder {
public:
  EdgeRebuilder(const VKMBvqNetworkEngine& engine, Network& network)
      : _engine(engine), _network(network), _adjuster(network.factory) {
    Configure(_adjuster);
    // Appending in edge order makes `_targets[n]` belong to edge n. Each end starts with the
    // point, tangent and curvature of the input edge, so an end that no node changes is asked to
    // stay where it is.
    for (const Edge& edge : network.edges) {
      _targets.Append(EdgeTarget{{EndAsItIs(edge.input, VKMBvqTools_AdjustNode::kLowSide),
                                  EndAsItIs(edge.input, VKMBvqTools_AdjustNode::kHighSide)}});
    }
  }

  int Run() {
    // An edge takes its two ends from different nodes, so all nodes are visited before the first
    // rebuild. A node that fails ends the run with no edge rebuilt yet.
    for (int node = 1; node <= _network.nodes.Size(); ++node) {
      if (const int status = AimAtNode(node)) return Fail(_adjuster, status);
    }
    for (int edge = 1; edge <= _network.edges.Size(); ++edge) {
      if (!Rebuild(edge)) return Fail(_adjuster, kRebuildFailed);
    }
    return _network.angularTolerance > 0 ? MakeTangent() : 0;
  }

private:
  struct EndTarget {
    VKMMathPoint point;
    VKMMathVector tangent;
    VKMMathVector curvature;
    // While this is false the tangent is still passed to the adjuster, but not as a condition to
    // be met.
    bool imposesTangent = false;
  };

  struct EdgeTarget {
    std::array<EndTarget, 2> ends;
    bool isDeformable = false;
  };

  void Configure(VKMBvqTools_AdjustNode& adjuster) const {
    _network.Configure(adjuster);
    adjuster.SetAngleG1Max(_network.angularTolerance);
  }

  // Takes the adjuster as an argument because `MakeTangent` fails with its own, and the error
  // edges must be read from the one that failed.
  int Fail(VKMBvqTools_AdjustNode& adjuster, int status) {
    _network.RecordErrorEdges(adjuster);
    return status;
  }

  EndTarget& TargetAt(int end) { return _targets[EdgeOfEnd(end)].ends[SideOfEnd(end)]; }

  EndTarget EndAsItIs(VKMEdge* edge, int side) const {
    EndTarget target;
    _adjuster.GetMathsExtremite(edge, side, target.point, target.tangent, target.curvature);
    return target;
  }

  // Leaves the lists of these ends in `_adjuster`, where `AimInSector` relies on them afterwards.
  // A nonzero status means that no plane was found.
  int FindPlane(const std::vector<int>& ends, VKMMathPoint& point, VKMMathVector& normal) {
    NodeLists(_network, ends).GiveTo(_adjuster);
    return _adjuster.ComputeMedianPlaneAuNoeud(point, normal);
  }

  int AimAtNode(int node) {
    const std::vector<int>& ring = _network.nodes[node].ring;
    VKMMathPoint point;
    VKMMathVector normal;
    // The whole ring settles where the node lies; the sectors below only settle the tangents.
    if (const int status = FindPlane(ring, point, normal)) return status;
    _network.nodes[node].position = point;
    for (const int end : ring) TargetAt(end).point = point;

    std::vector<std::vector<int>> sectors;
    _engine.GetMedianPlanes(node, sectors);
    for (const std::vector<int>& sector : sectors) {
      // A single edge does not determine a plane, so its end gets the node's point but keeps its
      // own tangent.
      if (sector.size() < 2) continue;
      std::vector<int> ends;
      for (const int edge : sector) {
        // Sectors name edges, while the targets are kept by end, so the end that touches this node
        // has to be found again.
        const bool startsHere = _network.edges[edge].ends[kStartSide].node == node;
        ends.push_back(EdgeVertex(edge, startsHere ? kStartSide : kEndSide));
      }
      if (const int status = AimInSector(ends, point)) return status;
    }
    return 0;
  }

  /// A crease bounds two sectors, and keeps its own tangent.
  int AimInSector(const std::vector<int>& ends, const VKMMathPoint& nodePoint) {
    // Needed only for the call. All sectors aim at `nodePoint`, since a point for each sector
    // would pull the edges of one node apart.
    VKMMathPoint sectorPoint;
    VKMMathVector normal;
    if (const int status = FindPlane(ends, sectorPoint, normal)) return status;

    // If even the largest component is negligible, the normal is practically zero and gives no
    // plane. For (0, 0, -1) the dominant component is -1, whose absolute value passes.
    if (std::abs(normal[normal.DominantAxis()]) > VKMGetDefaultTolerance().GetSmallestLength()) {
      _network.medianPlanes.emplace_back(nodePoint, normal);
      for (const int end : ends) {
        const int edge = EdgeOfEnd(end);
        const EndTarget current = EndAsItIs(_network.InfoOf(edge).edge, SignOfEnd(end));
        // The tangent loses its part along the normal: with normal (0, 0, 1), a tangent of (1, 0,
        // 0.2) becomes (1, 0, 0).
        TargetAt(end) = {nodePoint, current.tangent.Across(normal), current.curvature,
                         CreaseCodeOf(_network, edge) != kCreaseEdge};
      }
    }
    VKMRawCollint deformable;
    // The answer follows the ends given in the last `FindPlane`, so no other call to it may come
    // between that one and this loop.
    _adjuster.GetEdgesAllowToDeformed(deformable);
    for (int position = 1; position <= deformable.Size(); ++position) {
      // Only ever raised: one sector at either end that lets the edge deform is enough.
      if (deformable[position]) _targets[EdgeOfEnd(ends[position - 1])].isDeformable = true;
    }
    return 0;
  }

  bool Rebuild(int number) {
    Edge& edge = _network.edges[number];
    const auto& [start, end] = _targets[number].ends;
    const bool isRebuilt =
        _adjuster.ModifyTangente(edge.input, !_targets[number].isDeformable, start.imposesTangent,
                                 0, start.point, start.tangent, start.curvature, end.imposesTangent,
                                 0, end.point, end.tangent, end.curvature, edge.modified);
    _network.ReportModification({edge.input}, edge.modified);
    return isRebuilt;
  }

  int MakeTangent() {
    VKMListPtrVKMEdge edges;
    VKMRawCollint codes;
    for (int edge = 1; edge <= _network.edges.Size(); ++edge) {
      edges.Append(_network.edges[edge].modified);
      codes.Append(_targets[edge].isDeformable ? 0 : 1);
    }
    // The other adjuster would go by the codes of its last node.
    VKMBvqTools_AdjustNode adjuster(_network.factory);
    Configure(adjuster);
    // Starting from a copy means that an edge the adjuster leaves alone compares equal below and
    // is skipped.
    VKMListPtrVKMEdge results = edges;
    if (adjuster.ConstraintTangences(edges, codes, _network.angularTolerance, results) != 0) {
      return Fail(adjuster, kRebuildFailed);
    }
    for (int edge = 1; edge <= edges.Size(); ++edge) {
      if (!results[edge] || results[edge] == edges[edge]) continue;
      // Reported while the earlier edge is still the stored one; the replacement follows.
      _network.ReportModification({edges[edge]}, results[edge]);
      _network.ReplaceModifiedEdge(edge, results[edge]);
    }
    return 0;
  }

  const VKMBvqNetworkEngine& _engine;
  Network& _network;
  VKMBvqTools_AdjustNode _adjuster;
  VKMList<EdgeTarget> _targets;
};

/// Every edge with a code stays out of the plane. On a loaded network, only the faces that are to
/// be met tangentially count.
NodeLists ListsForOneNode(const Network& network, const std::vector<int>& ring) {
  NodeLists lists(network, ring);
  // The loaded flag sits in the loop condition, so the lists of other networks pass through with
  // their codes and faces unchanged.
  for (int position = 1; network.isLoaded && position <= lists.edges.Size(); ++position) {
    lists.codes[position] = kLoadedEdgeCode;
    if (network.edges[EdgeOfEnd(ring[position - 1])].snConstraint == 0) {
      lists.faces[position] = nullptr;
    }
  }
  // Copied after the loop so that the codes set there for a loaded network count as exclusions
  // too.
  lists.planeExclusions = lists.codes;
  return lists;
}

/// The edges of filled loops stay as they are.
void TakeAdjustedEdges(Network& network, const std::vector<int>& ring,
                       const VKMListPtrVKMEdge& results) {
  for (int position = 1; position <= results.Size(); ++position) {
    const int number = EdgeOfEnd(ring[position - 1]);
    Edge& edge = network.edges[number];
    network.RemoveRibbon(number);
    if (results[position] && edge.Type() <= EdgeType::Modified) {
      if (edge.storedType == EdgeType::Modified) {
        network.ReplaceModifiedEdge(number, results[position]);
      }
      edge.modified = results[position];
    }
    // Read again only after `modified` has been set, so that the stored type matches the edge as
    // it now stands.
    edge.storedType = edge.Type();
  }
}

}  // namespace

int VKMBvqNetworkEngine::AjustementAuxNoeudsNouvelleVersion() {
  _network->medianPlanes.clear();
  int status = StartRun(*this, *_network);
  if (status == 0) status = EdgeRebuilder(*this, *_network).Run();
  if (status == 0) _network->areNodesAdjusted = true;
  return status;
}

int VKMBvqBaseNetworkAlgo::AjustementAuxNoeuds() {
  if (const int status = StartRun(*this, *_network)) return status;
  // A failing node does not stop the others, and the last failure wins: node statuses 0, 4, 0, -1
  // return -1.
  int lastFailure = 0;
  for (int node = 1; node <= _network->nodes.Size(); ++node) {
    try {
      if (const int status = AjustementPourUnNoeud(node)) lastFailure = status;
    } catch (const VKMError&) {
      lastFailure = kPlatformError;
    }
  }
  _network->areNodesAdjusted = lastFailure == 0;
  return lastFailure;
}

int VKMBvqBaseNetworkAlgo::AjustementPourUnNoeud(int node) {
  Network& network = *_network;
  if (!network.HasNode(node)) return kBadNode;
  if (!network.factory) return kNodeWithoutFactory;
  const std::vector<int>& ring = network.nodes[node].ring;
  if (ring.size() < 2) {
    if (!network.isLoaded) network.errorNodes.Append(node);
    return kLoneEdge;
  }

  const NodeLists lists = ListsForOneNode(network, ring);
  VKMBvqTools_AdjustNode adjuster(network.factory);
  lists.GiveTo(adjuster);
  network.Configure(adjuster);
  adjuster.SetToleranceG0Confusion(network.toleranceG0);
  adjuster.SetAngleG1Max(network.angularTolerance);

  VKMListPtrVKMEdge results;
  VKMMathPoint point;
  VKMMathVector normal;
  double distortion = 0;
  int distortionIndex = 0;
  // Only a positive status counts as a failure.
  const bool hasFailed =
      adjuster.RunAdjustNode(results, point, normal, distortion, distortionIndex) > 0;
  network.medianPlanes.emplace_back(point, normal);
  if (!hasFailed && !StaysInTolerance(network, node, point, ring, lists.edges, results)) {
    for (VKMEdge* result : results) {
      // A refused result may be one of the edges that went in, which the network still uses. Only
      // edges that the adjuster added are removed from the factory.
      if (result && !lists.edges.Locate(result)) network.factory->Remove(result);
    }
    network.errorNodes.Append(node);
    return kMovedTooFar;
  }

  if (!hasFailed) {
    network.nodes[node].position = point;
    if (!network.isLoaded) network.nodes[node].normal = normal;
  } else if (!network.isLoaded) {
    network.errorNodes.Append(node);
  }
  // With the environment setting, a loaded network still takes the new node position but keeps its
  // edges.
  const bool keepsEdges = hasFailed || (network.isLoaded && VKMGetEnv("CLD_Gjw_NO_ADJUST_NODE"));
  TakeAdjustedEdges(network, ring, keepsEdges ? lists.edges : results);

  VKMListValVKMMathPoint tangentPoints;
  VKMListValVKMMathVector tangents;
  adjuster.GetTangentes(tangentPoints, tangents);
  network.debugTangentPoints.Append(tangentPoints);
  network.debugTangents.Append(tangents);
  return 0;
}

int VKMBvqBaseNetworkAlgo::AjustementPourUneMaille(int loop) {
  if (!_network->HasLoop(loop)) return kBadLoop;
  const std::vector<int> nodes = _network->GetNoeudListePourUneLoop(loop);
  if (nodes.empty()) return kEmptyLoop;
  _network->medianPlanes.clear();
  bool isNodeKept = false;
  // `|=` does not short-circuit, so the remaining nodes are still adjusted after one has been
  // kept.
  for (const int node : nodes) isNodeKept |= AjustementPourUnNoeud(node) == kMovedTooFar;
  return isNodeKept ? kNodeKept : 0;
}

double VKMBvqBaseNetworkAlgo::VerifAjustementNoeud(int node) const {
  // Also the answer for an unknown node or one with fewer than two ends, where there is no pair to
  // measure.
  double largestGap = -Network::kFirstNoValue;
  if (!_network->HasNode(node)) return largestGap;
  const VKMCldEdgeFaceServices services;
  const VKMListPtrVKMEdge edges = NodeLists(*_network, _network->nodes[node].ring).edges;
  for (int first = 1; first < edges.Size(); ++first) {
    // Each pair is measured once: three ends give (1, 2), (1, 3) and (2, 3).
    for (int second = first + 1; second <= edges.Size(); ++second) {
      double gap = 0, unused = 0;
      int side = 0;
      VKMMathPoint point;
      services.GetDistanceAngleBout2Edges(edges[first], edges[second], gap, unused, unused, unused,
                                          side, side, point, point);
      largestGap = std::max(largestGap, gap);
    }
  }
  return largestGap;
}
