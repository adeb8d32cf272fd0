#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "VKMBvqAlgoServices.h"
#include "VKMBvqNetworkEngine.h"
#include "VKMCldTolerance.h"
#include "network/engine/Network.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

using namespace vkm::network;

namespace {

constexpr double kSmallestMergeAngle = 5;  // degrees
constexpr double kStraightAngle = 180;
/// Below this, in degrees, a joint that the tangency stage has left is taken as smooth.
constexpr double kSmoothJointDegrees = 0.5;
constexpr int kUnmergeableCodes[] = {2, 3};

bool MayMerge(const Network& network, int edge) {
  const Edge& record = network.edges[edge];
  if (std::ranges::count(kUnmergeableCodes, record.cnConstraint) != 0) return false;
  return !network.InfoOf(edge).face || record.snConstraint == 0;
}

/// The one edge that runs along both, or null when they do not continue each other. `kink`
/// receives the angle between them, in degrees.
VKMEdge* Merged(const Network& network, VKMEdge* first, VKMEdge* second, double& kink) {
  const double tolerance = std::max(kSmallestMergeAngle, network.angularTolerance);
  double angle = 0;
  VKMBvqAlgoServices::GetEdgesTgt(network.factory, network.configuration, first, second, angle);
  kink = std::min(std::abs(angle), std::abs(kStraightAngle - angle));
  if (kink > tolerance) return nullptr;
  // A kink that the tangency stage has left is one that it could not smooth within the G0
  // tolerance: it stays a node.
  const bool isTangent = network.isTangencyAdapted && network.angularTolerance >= 0;
  if (isTangent && kink > kSmoothJointDegrees) return nullptr;

  // The caller's journal gets one report for the merge, and none of the working cells.
  VKMHWBJournalList scratch(network.configuration);
  VKMTopData data(network.configuration, network.IsFirstVersion() ? nullptr : &scratch);
  const VKMListPtrVKMEdge cleaned =
      VKMBvqAlgoServices::CleanWire(network.factory, &data, {first, second}, tolerance,
                                    VKMCldTolerance::ResolutionG0(network.factory));
  return cleaned.Size() == 1 ? cleaned[1] : nullptr;
}

void MergeEdges(Network& network, int firstNumber, int secondNumber) {
  VKMEdge* const first = network.InfoOf(firstNumber).edge;
  VKMEdge* const second = network.InfoOf(secondNumber).edge;
  if (first == second || !MayMerge(network, firstNumber) || !MayMerge(network, secondNumber)) {
    return;
  }
  double kink = 0;
  VKMEdge* const merged = Merged(network, first, second, kink);
  if (!merged) return;
  // Two edges that make a loop between two nodes stay two: one closed edge has no node to hold it.
  const VKMCrvLimits limits = merged->GetLimits();
  if (merged->EvalPoint(limits.GetLow()).DistanceTo(merged->EvalPoint(limits.GetHigh())) <=
      network.toleranceG0) {
    network.factory->Remove(merged);
    return;
  }

  network.ReportModification({first, second}, merged);
  double largestKink = kink > kSmoothJointDegrees ? kink : 0;
  for (auto& [edge, degrees] : network.mergedKinks) {
    if (edge == first || edge == second) largestKink = std::max(largestKink, degrees);
  }
  std::erase_if(network.mergedKinks,
                [&](const auto& entry) { return entry.first == first || entry.first == second; });
  network.mergedKinks.emplace_back(merged, largestKink);
  for (Edge& edge : network.edges) {
    if (edge.modified != first && edge.modified != second) continue;
    if (edge.modified != edge.input) network.factory->Remove(edge.modified);
    edge.modified = merged;
  }
  network.edges[firstNumber].modified = merged;
  network.edges[secondNumber].modified = merged;
}

}  // namespace

int VKMBvqNetworkEngine::TopologySimplification() {
  Network& network = *_network;
  if (!network.areNodesComputed || !network.factory || !network.configuration) return 1;
  network.mergedKinks.clear();
  for (const Node& node : network.nodes) {
    if (node.ring.size() == 2)
      MergeEdges(network, EdgeOfEnd(node.ring[0]), EdgeOfEnd(node.ring[1]));
  }
  return 0;
}

double VKMBvqNetworkEngine::GetMergedKink(const VKMEdge* edge) const {
  for (const auto& [merged, degrees] : _network->mergedKinks) {
    if (merged == edge) return degrees;
  }
  return 0;
}

void VKMBvqNetworkEngine::GetTopologySimplificationResult(
    VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces, VKMRawCollint& codes,
    std::vector<std::vector<int>>& groups) const {
  edges.RemoveAll();
  faces.RemoveAll();
  codes.RemoveAll();
  groups.clear();

  std::unordered_map<const VKMEdge*, std::vector<int>> members;
  for (int edge = 1; edge <= GetNbreEdge(); ++edge) {
    members[_network->InfoOf(edge).edge].push_back(edge);
  }

  for (int edge = 1; edge <= GetNbreEdge(); ++edge) {
    const EdgeInfo info = _network->InfoOf(edge);
    groups.push_back(members[info.edge]);
    const int representative = edges.Locate(info.edge);
    const bool represents = representative == 0 || _network->edges[edge].cnConstraint != 0;
    if (represents && representative != 0) {
      edges[representative] = nullptr;
      faces[representative] = nullptr;
      codes[representative] = edge;
    }
    edges.Append(represents ? info.edge : nullptr);
    faces.Append(represents ? info.face : nullptr);
    codes.Append(represents ? edge : representative);
  }
}
