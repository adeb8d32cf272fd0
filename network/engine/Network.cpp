/*
 * Keeps the records that the stages of the engine share: edges with their ends, nodes with their
 * rings, and the loops. Edges come first, since a node is placed from the ends of its edges and
 * writes its number back into them. Replaced edges and error reports also pass through here, so
 * that removal and numbering follow one rule.
 */
#include "network/engine/Network.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "VKMBvqTools_AdjustNode.h"
#include "network/engine/CycleSearch.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

namespace vkm::network {
namespace {

End EndOf(const VKMCurve& curve, double parameter) {
  return {parameter, curve.EvalPoint(parameter), curve.EvalFirstDeriv(parameter).Normalized()};
}

VKMMathPoint PositionOf(const Network& network, const std::vector<int>& ring) {
  if (ring.size() < 2) return network.NoValue();
  VKMMathVector sum;
  for (const int end : ring) {
    const VKMMathPoint& point = network.EndAt(end).point;
    if (network.edges[EdgeOfEnd(end)].cnConstraint != 0) return point;
    sum += point.AsVector();
  }
  return VKMMathPoint(sum / static_cast<double>(ring.size()));
}

}  // namespace

// Replacements are tested before the modified edge, so filling a loop hides a modification without
// discarding it.
EdgeType Edge::Type() const {
  const auto& [first, second] = replacements;
  if (first.edge) return second.edge ? EdgeType::BothReplacements : EdgeType::FirstReplacement;
  if (second.edge) return EdgeType::SecondReplacement;
  return modified ? EdgeType::Modified : EdgeType::Input;
}

Network::Network() : cycleSearch(std::make_unique<CycleSearch>()) {}
// Defined here, where `CycleSearch` is a complete type; the header only declares it, and
// `std::unique_ptr` needs the full type to delete it.
Network::~Network() = default;

std::vector<int> Network::EdgesAt(int node) const {
  std::vector<int> numbers;
  if (!HasNode(node)) return numbers;
  for (const int end : nodes[node].ring) numbers.push_back(EdgeOfEnd(end));
  return numbers;
}

EdgeInfo Network::InfoOf(int edge) const {
  const Edge& record = edges[edge];
  // The first slot wins when both are set, though the type still says that there are two.
  for (const auto& [replacement, loop] : record.replacements) {
    if (replacement)
      return {record.Type(), replacement, HasLoop(loop) ? loops[loop].face : nullptr};
  }
  return {record.Type(), record.Current(), record.support};
}

// A refused edge takes no number, so the numbers of later edges can differ from their positions in
// the caller's list.
int Network::AddEdge(VKMEdge* edge, VKMFace* support) {
  if (!edge || !edge->GetFirstCurve()) return 0;
  double start = edge->GetStartParam();
  double end = edge->GetEndParam();
  if (!std::isfinite(start) || !std::isfinite(end)) return 0;
  // A reversed edge may give its limits in falling order: 5 and 2 become 2 and 5, so that the
  // start has the lower parameter.
  if (edge->GetOrientation() < 0 && start > end) {
    if (!factory) return 0;
    std::swap(start, end);
  }

  Edge record;
  record.input = edge;
  record.support = support;
  record.curve = edge->GetFirstCurve();
  record.ends = {EndOf(*record.curve, start), EndOf(*record.curve, end)};
  record.length = edge->CalcLength();
  const double chord = record.ends[kStartSide].point.DistanceTo(record.ends[kEndSide].point);
  if (!std::isfinite(chord) || !std::isfinite(record.length)) return 0;
  // The chord decides, not the length: with a positive tolerance a closed edge, whose chord is 0,
  // is inactive however long it is. It still keeps its record and number.
  record.isActive = chord >= toleranceG0;
  edges.Append(record);
  return edges.Size();
}

void Network::AddNode(std::vector<int> ring) {
  // The ends get the number that the node is about to take. The position is worked out before the
  // ring is moved away.
  for (const int end : ring) EndAt(end).node = nodes.Size() + 1;
  const VKMMathPoint position = PositionOf(*this, ring);
  nodes.Append(Node{std::move(ring), position, std::nullopt});
}

void Network::ClearLoops() {
  loops.RemoveAll();
  areLoopsComputed = false;
}

VKMHWBJournalList* Network::Journal() const { return topData ? topData->GetJournal() : nullptr; }

void Network::ReportModification(const VKMListPtrVKMEdge& before, VKMEdge* after) const {
  if (!Journal()) return;
  VKMListPtrVKMGeometry inputs;
  for (VKMEdge* edge : before) inputs.Append(edge);
  Journal()->Report(VKMHWBJournalList::kModification, inputs, {after});
}

void Network::ReplaceModifiedEdge(int number, VKMEdge* replacement) {
  Edge& edge = edges[number];
  const bool isTangencyResult =
      number <= tangencyResults.Size() && edge.modified == tangencyResults[number];
  // Besides the input edge and a tangency result, the edge that is being set again must also
  // survive, or the record would point to a removed one.
  if (edge.modified != edge.input && edge.modified != replacement && !isTangencyResult) {
    factory->Remove(edge.modified, VKMRemoval::WithDependencies);
  }
  edge.modified = replacement;
}

void Network::Configure(VKMBvqTools_AdjustNode& adjuster) const {
  adjuster.SetToleranceG0(toleranceG0);
  adjuster.SetGlobalDistorsionMethod(deformationMethod);
  if (isDeformationGlobal) {
    adjuster.SetGlobalDistorsion();
  } else {
    adjuster.SetLocalDistorsion();
  }
}

void Network::RecordErrorEdges(VKMBvqTools_AdjustNode& adjuster) {
  VKMListValVKMMathPoint places;
  VKMListPtrVKMEdge culprits;
  adjuster.GetErrInfos(places, culprits);
  for (const VKMEdge* culprit : culprits) {
    if (!culprit) continue;
    // A culprit may be known as an input or as a modified edge, so both fields are searched. The
    // offset is raised by one, as edge numbers count from 1.
    for (const auto role : {&Edge::input, &Edge::modified}) {
      const Edge* found = std::ranges::find(edges, culprit, role);
      if (found != edges.end()) errorEdges.Append(static_cast<int>(found - edges.begin()) + 1);
    }
  }
}

}  // namespace vkm::network
