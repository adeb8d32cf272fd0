#pragma once

#include <vector>

#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMVertex.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

namespace vkm {

/// Of the vertices that have a point; null when neither has. `preferred` wins a tie.
inline VKMVertex* NearerVertex(VKMVertex* preferred, VKMVertex* other, const VKMMathPoint& point) {
  if (!other || !other->GetPoint()) other = nullptr;
  if (!preferred || !preferred->GetPoint()) return other;
  const double distance = preferred->GetPosition().DistanceTo(point);
  return other && other->GetPosition().DistanceTo(point) < distance ? other : preferred;
}

/// Reports the creation of a wire's start with the information 1, of its end with 2 and of its edge
/// k with k + 2.
inline void ReportWire(VKMHWBJournalList& journal, VKMVertex* start, VKMVertex* end,
                       const std::vector<VKMEdge*>& edges) {
  int information = 0;
  journal.ReportCreation({}, start, ++information);
  journal.ReportCreation({}, end, ++information);
  for (VKMEdge* edge : edges) journal.ReportCreation({}, edge, ++information);
  journal.Tass();
}

}  // namespace vkm
