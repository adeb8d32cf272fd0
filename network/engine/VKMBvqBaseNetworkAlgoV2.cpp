/*
 * Sets the engine up as the second version, on the caller's data and configuration. It also stores
 * a mark for each edge, from which it later tells which edges and loops count as modified.
 */
#include "VKMBvqBaseNetworkAlgoV2.h"

#include "network/engine/Network.h"
#include "platform/model/VKMTopData.h"

VKMBvqBaseNetworkAlgoV2::VKMBvqBaseNetworkAlgoV2(VKMGeoFactory* factory, VKMTopData* data,
                                                 double toleranceG0)
    : VKMBvqNetworkEngine(factory, toleranceG0) {
  _network->version = vkm::network::Version::Second;
  _network->topData = data;
  if (data) _network->configuration = data->GetSoftwareConfiguration();
}

int VKMBvqBaseNetworkAlgoV2::SetCNEdgesToTrack(const VKMRawCollint& marks) {
  if (marks.Size() != GetNbreEdge()) return 1;
  for (int edge = 1; edge <= marks.Size(); ++edge) _network->edges[edge].trackingMark = marks[edge];
  return 0;
}

bool VKMBvqBaseNetworkAlgoV2::IsEdgeModified(int edge, int& mark) const {
  mark = _network->HasEdge(edge) ? _network->edges[edge].trackingMark : 0;
  return mark != 0;
}

// Goes by the edges that EdgesAt gives for each node of the loop, not by the loop's own edge list.
// An edge given for two nodes puts its mark in twice.
bool VKMBvqBaseNetworkAlgoV2::IsLoopModified(int loop, VKMRawCollint& marks) const {
  marks.RemoveAll();
  for (const int node : _network->GetNoeudListePourUneLoop(loop)) {
    for (const int edge : _network->EdgesAt(node)) {
      if (int mark = 0; IsEdgeModified(edge, mark)) marks.Append(mark);
    }
  }
  return !marks.IsEmpty();
}

int VKMBvqBaseNetworkAlgoV2::ComputeLoopsWithoutSupport() {
  return _network->ComputeShortestCycles();
}
