/*
 * Chains edges without reordering them: the end points are gathered first, then one pass turns
 * each edge and records its signed position and the largest gap. GivenOrderIfNoWorse lets the
 * result through only if it closes and stays within the given gap.
 */
#include "surfacefit/powerfit/GivenOrderChain.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/topology/VKMEdge.h"

namespace vkm::powerfit {

std::optional<GivenOrderChain> ChainInGivenOrder(const VKMListPtrVKMCell& edges) {
  std::vector<std::array<VKMMathPoint, 2>> ends;
  double length = 0;
  for (VKMCell* cell : edges) {
    const auto* edge = dynamic_cast<const VKMEdge*>(cell);
    if (!edge || !edge->GetFirstCurve()) return std::nullopt;
    ends.push_back({edge->EvalPoint(edge->GetStartParam()), edge->EvalPoint(edge->GetEndParam())});
    length += edge->CalcLength();
  }
  if (ends.empty()) return std::nullopt;

  // The first edge runs towards whichever of its ends lies nearer the second edge.
  const auto nearestTo = [](const VKMMathPoint& point, const std::array<VKMMathPoint, 2>& pair) {
    return std::min(point.DistanceTo(pair[0]), point.DistanceTo(pair[1]));
  };
  const std::array<VKMMathPoint, 2>& next = ends.size() > 1 ? ends[1] : ends[0];
  // A single edge has no second one to turn towards and runs forwards; its closing gap is then the
  // distance between its own ends.
  bool forward = ends.size() == 1 || nearestTo(ends[0][1], next) <= nearestTo(ends[0][0], next);
  GivenOrderChain chain;
  chain.length = length;
  chain.order.Append(forward ? 1 : -1);
  VKMMathPoint start = ends[0][forward ? 0 : 1];
  VKMMathPoint arrival = ends[0][forward ? 1 : 0];
  for (size_t k = 1; k < ends.size(); ++k) {
    // On a line, after an edge from 0 to 10, one from 20 to 10 is met at its end: the gap is 0 and
    // -2 is appended. A tie keeps the edge forwards.
    forward = arrival.DistanceTo(ends[k][0]) <= arrival.DistanceTo(ends[k][1]);
    chain.largestGap = std::max(chain.largestGap, arrival.DistanceTo(ends[k][forward ? 0 : 1]));
    arrival = ends[k][forward ? 1 : 0];
    const int position = static_cast<int>(k) + 1;
    chain.order.Append(forward ? position : -position);
  }
  chain.largestGap = std::max(chain.largestGap, arrival.DistanceTo(start));
  return chain;
}

std::optional<GivenOrderChain> GivenOrderIfNoWorse(const VKMListPtrVKMCell& edges, double gap) {
  std::optional<GivenOrderChain> given = ChainInGivenOrder(edges);
  // At length 40 a largest gap of 2 still closes, but a smaller `gap` rules it out.
  if (given && given->IsClosed() && given->largestGap <= gap) return given;
  return std::nullopt;
}

}  // namespace vkm::powerfit
