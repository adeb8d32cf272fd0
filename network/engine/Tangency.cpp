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

/// Points at which a tangent edge is compared with the curve that it was drawn as.
constexpr int kDisplacementSamples = 32;

/// The curve that an edge was drawn as: its reference when one is given, else its input edge.
const VKMEdge* DrawnEdge(const Network& network, int edge) {
  const VKMEdge* reference =
      edge <= network.referenceEdges.Size() ? network.referenceEdges[edge] : nullptr;
  return reference ? reference : network.edges[edge].input;
}

/// Whether a tangent edge strays farther than the G0 tolerance from the curve that it was drawn
/// as, so that this stage and the adjustments before it do not add up beyond the tolerance.
bool MovesTooFar(const Network& network, const VKMEdge& tangent, const VKMEdge& drawn) {
  const std::optional<double> distance =
      EdgeCourse(tangent).LargestDistanceFrom(EdgeCourse(drawn), kDisplacementSamples);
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
    const VKMEdge* drawn = DrawnEdge(network, edge);
    if (results[edge] != currentEdges[edge] && drawn &&
        MovesTooFar(network, *results[edge], *drawn)) {
      network.factory->Remove(results[edge]);
      results[edge] = nullptr;
      continue;
    }
    network.ReportModification({currentEdges[edge]}, results[edge]);
    network.edges[edge].modified = results[edge];
  }
  edges = results;
}

void VKMBvqNetworkEngine::SetReferenceEdges(const VKMListPtrVKMEdge& edges) {
  _network->referenceEdges = edges;
}

void VKMBvqNetworkEngine::ComputeCurveTangency(VKMListPtrVKMEdge& edges) {
  AdaptCurvesTangency(edges);
  _network->tangencyResults = edges;
  _network->isTangencyAdapted = true;
}
