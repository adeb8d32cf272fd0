#pragma once

#include <optional>

#include "platform/base/VKMList.h"
#include "platform/topology/TopologyLists.h"

namespace vkm::powerfit {

/// A contour chained in the order given, each edge turned to start where the one before ends.
struct GivenOrderChain {
  VKMRawCollint order;    ///< Positions from 1, negative for an edge run backwards.
  double largestGap = 0;  ///< Between consecutive edges, the closing junction included.
  double length = 0;      ///< Of the edges.

  /// Whether it closes: its largest gap within a twentieth of its length, as an ordered contour.
  bool IsClosed() const { return largestGap <= 0.05 * length; }
};

/// The edges in the order given, each turned to meet the one before at its nearer end. A loop that
/// passes a vertex twice, as one round two regions that touch at a corner, chains this way where
/// chaining by nearest ends may close early. Nothing when an edge is not an edge with a curve.
std::optional<GivenOrderChain> ChainInGivenOrder(const VKMListPtrVKMCell& edges);

/// The chain in the order given when it closes and its largest gap is within `gap`, that of
/// chaining by nearest ends; else nothing.
std::optional<GivenOrderChain> GivenOrderIfNoWorse(const VKMListPtrVKMCell& edges, double gap);

}  // namespace vkm::powerfit
