#pragma once

#include <optional>
#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/topology/TopologyLists.h"

class VKMBvqCurveNetworkAlgoV2;
class VKMGeoFactory;
class VKMHWBJournalList;
class VKMOprTopologicalOperatorContextForFastRun;
class VKMTopData;

namespace vkm::network {

/// Finds the loops of a network again among the wires of the previous result. Nothing matches
/// without the journals of both runs.
class LoopMatcher {
public:
  LoopMatcher(const VKMGeoFactory* factory, const VKMTopData* topData,
              const VKMOprTopologicalOperatorContextForFastRun& context,
              const VKMBvqCurveNetworkAlgoV2& driver);

  /// The first old wire whose edges have the firsts and the middles of the loop's, or null.
  VKMWire* _RetrieveLoop(int loop) const;

  /// The signed number of the loop's network edge that matches an old edge, or 0.
  int _RetrieveEdge(int loop, VKMEdge* oldEdge) const;

private:
  /// What tells an edge from run to run.
  struct Signature {
    std::vector<unsigned> firstTags;
    std::optional<VKMMathPoint> middle;
  };

  static Signature SignatureOf(VKMEdge* edge, const VKMHWBJournalList& journal);
  bool MiddlesCoincide(const Signature& a, const Signature& b) const;
  bool Matches(const VKMWire& wire, const std::vector<Signature>& loop) const;
  VKMRawCollint EdgesOf(int loop) const;

  const VKMBvqCurveNetworkAlgoV2& _driver;
  const VKMHWBJournalList* _journal;
  const VKMHWBJournalList* _oldJournal;
  const VKMBody* _oldResult;
  double _resolution;
  VKMListPtrVKMEdge _networkEdges;
};

}  // namespace vkm::network
