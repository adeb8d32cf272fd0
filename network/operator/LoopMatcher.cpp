/*
 * Recognises edges and loops of the present network in the body of the previous run. Each edge is
 * reduced to a signature: the persistent tags of the geometry that its journal traces it back to,
 * and its middle point. Signatures from the present journal are then compared with ones from the
 * old journal. EdgesOf gives an empty list when a journal, the old body or the network edges are
 * missing, and both lookups stop on that before they use those pointers.
 */
#include "network/operator/LoopMatcher.h"

#include <algorithm>
#include <cstdlib>

#include "VKMBvqAlgoServices.h"
#include "VKMBvqCurveNetworkAlgoV2.h"
#include "VKMCldTolerance.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMWire.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "platform/topology/operators/VKMContextForFastRunExt.h"

namespace vkm::network {
namespace {

constexpr int kResultRank = 1;

/// How many of `tags` are among `others`.
std::size_t CountShared(const std::vector<unsigned>& tags, const std::vector<unsigned>& others) {
  // Repeats in `tags` count each time: {7, 7, 9} against {7} gives 2.
  return std::ranges::count_if(
      tags, [&](unsigned tag) { return std::ranges::find(others, tag) != others.end(); });
}

}  // namespace

LoopMatcher::LoopMatcher(const VKMGeoFactory* factory, const VKMTopData* topData,
                         const VKMOprTopologicalOperatorContextForFastRun& context,
                         const VKMBvqCurveNetworkAlgoV2& driver)
    : _driver(driver),
      _journal(topData ? topData->GetJournal() : nullptr),
      _oldJournal(context.GetOldJournal(kResultRank)),
      _oldResult(context.GetOldResult(kResultRank)),
      _resolution(VKMCldTolerance::ResolutionG0(factory)) {
  VKMListPtrVKMFace faces;
  VKMRawCollint ancestors;
  driver.GetEdges(_networkEdges, faces, ancestors);
}

VKMWire* LoopMatcher::_RetrieveLoop(int loop) const {
  std::vector<Signature> signatures;
  for (const int edge : EdgesOf(loop)) {
    signatures.push_back(SignatureOf(_networkEdges[std::abs(edge)], *_journal));
  }
  if (signatures.empty()) return nullptr;
  for (VKMDomain* domain : _oldResult->GetDomains()) {
    auto* wire = dynamic_cast<VKMWire*>(domain);
    if (wire && Matches(*wire, signatures)) return wire;
  }
  return nullptr;
}

int LoopMatcher::_RetrieveEdge(int loop, VKMEdge* oldEdge) const {
  const VKMRawCollint edges = EdgesOf(loop);
  if (!oldEdge || edges.IsEmpty()) return 0;
  const Signature old = SignatureOf(oldEdge, *_oldJournal);
  for (const int edge : edges) {
    const Signature current = SignatureOf(_networkEdges[std::abs(edge)], *_journal);
    // One origin can be split into several edges that share its tag, so the middle has to tell the
    // pieces apart.
    if (CountShared(current.firstTags, old.firstTags) > 0 && MiddlesCoincide(current, old)) {
      // The sign is kept, as it tells how the loop runs along the edge.
      return edge;
    }
  }
  return 0;
}

/// Empty when there is nothing to match against.
VKMRawCollint LoopMatcher::EdgesOf(int loop) const {
  VKMRawCollint edges;
  VKMRawCollint nodes;
  if (_journal && _oldJournal && _oldResult && !_networkEdges.IsEmpty()) {
    _driver.GetEdgesForALoop(loop, edges, nodes);
  }
  return edges;
}

LoopMatcher::Signature LoopMatcher::SignatureOf(VKMEdge* edge, const VKMHWBJournalList& journal) {
  Signature signature;
  VKMListPtrVKMGeometry firsts;
  journal.FindFirsts(edge, firsts);
  for (const VKMGeometry* first : firsts) {
    if (first) signature.firstTags.push_back(first->GetPersistentTag());
  }
  // A middle that cannot be evaluated stays empty, and an empty middle matches nothing.
  if (VKMMathPoint middle; VKMBvqAlgoServices::EvalMiddle(edge, middle)) signature.middle = middle;
  return signature;
}

bool LoopMatcher::MiddlesCoincide(const Signature& a, const Signature& b) const {
  return a.middle && b.middle && a.middle->DistanceTo(*b.middle) < _resolution;
}

// Neither the order nor the direction of the edges is compared, only their number, middles and
// firsts.
bool LoopMatcher::Matches(const VKMWire& wire, const std::vector<Signature>& loop) const {
  if (wire.GetNbEdges() != std::ssize(loop)) return false;
  std::vector<unsigned> loopTags;
  for (const Signature& edge : loop) {
    loopTags.insert(loopTags.end(), edge.firstTags.begin(), edge.firstTags.end());
  }
  std::size_t sharedCount = 0;
  for (const OrientedEdge& use : wire.GetEdges()) {
    const Signature old = SignatureOf(use.cell, *_oldJournal);
    const auto isAtOld = [&](const Signature& edge) { return MiddlesCoincide(edge, old); };
    if (std::ranges::none_of(loop, isAtOld)) return false;
    sharedCount += CountShared(old.firstTags, loopTags);
  }
  // The old edges must account for all the firsts of the loop. With loop tags 4, 5 and 6, old
  // edges that bring only 4 and 5 reach 2, not 3, and the wire is refused. A loop without any
  // firsts is matched by its middles alone.
  return sharedCount == loopTags.size();
}

}  // namespace vkm::network
