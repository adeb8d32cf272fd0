#pragma once

#include "VKMBvqNetworkEngine.h"

class VKMTopData;

/// The second version of the network engine. It tracks marked edges, and reports the edges that it
/// drops, adjusts and merges in the caller's journal.
class VKM_EXPORT VKMBvqBaseNetworkAlgoV2 : public VKMBvqNetworkEngine {
public:
  /// `data` may be null, and otherwise must outlive the engine. Ends within `toleranceG0` are one
  /// node; a value that is not positive stands for 0.2.
  VKMBvqBaseNetworkAlgoV2(VKMGeoFactory* factory, VKMTopData* data, double toleranceG0);

  /// One mark for each edge, 0 for one that is not tracked; else 1 and no change.
  int SetCNEdgesToTrack(const VKMRawCollint& marks);

  /// Whether the edge has a mark.
  bool IsEdgeModified(int edge, int& mark) const;

  /// Whether a marked edge meets a node of the loop. Its mark is listed once for each such node.
  bool IsLoopModified(int loop, VKMRawCollint& marks) const;

  /// Finds loops as short cycles, for a network that lies on no mesh. It is a heuristic, and may
  /// leave sides of edges without a loop. Answers 1 before `ComputeNoeud`, and 2 without normals.
  int ComputeLoopsWithoutSupport();
};
