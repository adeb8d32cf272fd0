#include "VKMBvqNetworkEngine.h"
#include "VKMBvqTools_AdjustNode.h"
#include "network/engine/EdgeCourse.h"
#include "network/engine/Network.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/VKMEdge.h"

using namespace vkm::network;

namespace {

constexpr int kTurningCode = 0;
constexpr int kFixedCode = 2;

/// Points at which a tangent edge is compared with the edge it replaces.
constexpr int kDisplacementSamples = 32;

/// Whether a tangent edge strays farther than the G0 tolerance from the edge that it replaces.
bool MovesTooFar(const Network& network, const VKMEdge& tangent, const VKMEdge& before) {
  const std::optional<double> distance =
      EdgeCourse(tangent).LargestDistanceFrom(EdgeCourse(before), kDisplacementSamples);
  return !distance || *distance > network.toleranceG0;
}

int TangencyCode(const Edge& edge) {
  if (!edge.isActive) return VKMBvqTools_AdjustNode::kInactiveCode;
  return edge.cnConstraint != 0 || edge.support ? kFixedCode : kTurningCode;
}

}  // namespace

void VKMBvqNetworkEngine::AdaptCurvesTangency(VKMListPtrVKMEdge& edges) {
  Network& network = *_network;
  edges.RemoveAll();
  if (network.angularTolerance < 0 || !network.factory) return;
  edges.Resize(GetNbreEdge());

  VKMListPtrVKMEdge currentEdges;
  VKMRawCollint codes;
  for (const Edge& edge : network.edges) {
    currentEdges.Append(edge.Current());
    codes.Append(TangencyCode(edge));
  }

  VKMBvqTools_AdjustNode adjuster(network.factory);
  network.Configure(adjuster);
  // The change spreads over the half of the edge near the end, not over all of it.
  if (!network.IsFirstVersion()) adjuster.SetLocalDistorsion();
  VKMListPtrVKMEdge results = edges;
  if (adjuster.ConstraintTangences(currentEdges, codes, network.angularTolerance, results) != 0) {
    network.RecordErrorEdges(adjuster);
    return;
  }

  for (int edge = 1; edge <= GetNbreEdge(); ++edge) {
    if (!results[edge]) {
      network.edges[edge].modified = nullptr;
      continue;
    }
    if (MovesTooFar(network, *results[edge], *currentEdges[edge])) {
      network.factory->Remove(results[edge]);
      results[edge] = nullptr;
      continue;
    }
    network.ReportModification({currentEdges[edge]}, results[edge]);
    network.edges[edge].modified = results[edge];
  }
  edges = results;
}

void VKMBvqNetworkEngine::ComputeCurveTangency(VKMListPtrVKMEdge& edges) {
  AdaptCurvesTangency(edges);
  _network->tangencyResults = edges;
  _network->isTangencyAdapted = true;
}
