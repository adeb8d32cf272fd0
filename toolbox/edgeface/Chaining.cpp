/*
 * Puts loose edges into a connected order by always moving on to a free edge end near the current
 * one, and reports the widest gap that this leaves. Edges are handled as signed ranks, where the
 * sign tells the direction of travel, so reversing an edge is a mere change of sign. `ChainFrom`
 * builds one chain from a given start through repeated `NextStep` calls. The two public methods
 * differ in how they choose the start and whether they return an order or just the worst gap.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "VKMCldEdgeFaceServices.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMVertex.h"

namespace {

constexpr double kNoChain = 1e30;
constexpr double kNoGap = -1e30;
// A distance is never negative, so this value switches off the early stop in `NextStep` and forces
// a search for the nearest end.
constexpr double kNoTolerance = -1;

/// The ends of edges 1 to `count`. A link is the rank of an edge, negative when it is reversed.
struct EdgeEnds {
  int count;
  const VKMMathPoint* starts;
  const VKMMathPoint* ends;

  // Both arrays are indexed from 1. Link 3 enters at `starts[3]` and leaves at `ends[3]`; link -3
  // does the opposite, which is why `Exit` is the entry of the negated link.
  const VKMMathPoint& Entry(int link) const { return link > 0 ? starts[link] : ends[-link]; }
  const VKMMathPoint& Exit(int link) const { return Entry(-link); }
  double Gap(int from, int to) const { return Exit(from).DistanceTo(Entry(to)); }
};

struct Step {
  int link = 0;
  double gap = kNoGap;
};

struct Chain {
  std::vector<int> links;
  Step widest;
};

/// The first free end within the tolerance, else the first nearest. At least one edge is free.
Step NextStep(const EdgeEnds& edges, const std::vector<bool>& chained, int from, double tolerance) {
  Step nearest{0, kNoChain};
  for (int rank = 1; rank <= edges.count; ++rank) {
    if (chained[rank]) continue;
    // An edge is chained even when no distance to it is finite.
    if (nearest.link == 0) nearest.link = rank;
    for (const int link : {rank, -rank}) {
      const double gap = edges.Gap(from, link);
      if (gap < nearest.gap) nearest = {link, gap};
      // All gaps seen earlier were above the tolerance, so this one has just become the nearest
      // and is the one returned.
      if (gap <= tolerance) return nearest;
    }
  }
  return nearest;
}

Chain ChainFrom(const EdgeEnds& edges, int firstLink, double tolerance) {
  Chain chain{{firstLink}, {}};
  std::vector<bool> chained(edges.count + 1);
  chained[std::abs(firstLink)] = true;
  while (std::ssize(chain.links) < edges.count) {
    const Step step = NextStep(edges, chained, chain.links.back(), tolerance);
    chained[std::abs(step.link)] = true;
    chain.links.push_back(step.link);
    // The strict comparison keeps the first of equally wide gaps. A chain of one edge takes no
    // step and keeps link 0 with `kNoGap`.
    if (step.gap > chain.widest.gap) chain.widest = step;
  }
  return chain;
}

// Builds a complete chain from both directions of every edge and keeps the start whose widest gap
// is smallest. The work grows with the cube of the edge count. On a tie the lower rank wins, and
// forward wins over reversed.
int BestFirstLink(const EdgeEnds& edges) {
  Step best{1, kNoChain};
  for (int rank = 1; rank <= edges.count; ++rank) {
    for (const int link : {rank, -rank}) {
      const double gap = ChainFrom(edges, link, kNoTolerance).widest.gap;
      if (gap < best.gap) best = {link, gap};
    }
  }
  return best.link;
}

// Treats the chain as a ring and cuts it at its largest gap. With links 1, 2, 3 and the largest
// gap between 2 and 3, `opening` becomes 2 and the order turns into 3, 1, 2.
void OpenAtLargestGap(const EdgeEnds& edges, std::vector<int>& links) {
  double largest = kNoGap;
  int opening = 0;
  for (int position = 0; position < edges.count; ++position) {
    const int next = (position + 1) % edges.count;
    const double gap = edges.Gap(links[position], links[next]);
    if (gap > largest) {
      largest = gap;
      opening = next;
    }
  }
  std::rotate(links.begin(), links.begin() + opening, links.end());
}

}  // namespace

double VKMCldEdgeFaceServices::ChainageBonOrdre(const VKMListPtrVKMEdge& edges,
                                                unsigned char imposed, VKMRawCollint& order,
                                                int reversedFirst, double tolerance) const {
  const int count = edges.Size();
  if (count == 0) return kNoGap;

  std::vector<VKMMathPoint> starts(count + 1);
  std::vector<VKMMathPoint> ends(count + 1);
  for (int rank = 1; rank <= count; ++rank) {
    const VKMEdge* edge = edges[rank];
    // An edge without both vertices keeps default points, so that the ranks still match the
    // caller's list.
    if (!edge || !edge->GetStartVertex() || !edge->GetEndVertex()) continue;
    starts[rank] = edge->GetStartVertex()->GetPosition();
    ends[rank] = edge->GetEndVertex()->GetPosition();
  }
  const EdgeEnds edgeEnds{count, starts.data(), ends.data()};
  if (count == 1) {
    order.Append(1);
    // For a single edge this is the distance from its end back to its start.
    return edgeEnds.Gap(1, 1);
  }

  const bool startsWithFirstEdge = imposed == 1;
  const int firstLink = startsWithFirstEdge ? (reversedFirst ? -1 : 1) : BestFirstLink(edgeEnds);
  Chain chain = ChainFrom(edgeEnds, firstLink, tolerance);
  if (imposed == 0) OpenAtLargestGap(edgeEnds, chain.links);
  order = VKMRawCollint(chain.links);
  if (!startsWithFirstEdge) return chain.widest.gap;
  // When the first edge is imposed, the way back from the last edge to the first also counts as a
  // gap.
  return std::max(chain.widest.gap, edgeEnds.Gap(chain.links.back(), firstLink));
}

double VKMCldEdgeFaceServices::LePlusGrosTrou(int count, const VKMMathPoint* starts,
                                              const VKMMathPoint* ends, int seed,
                                              int& worst) const {
  worst = 0;
  if (count < 2 || !starts || !ends || seed == 0 || seed > count || seed < -count) return kNoChain;
  // Starting from the negated link makes the chain leave the seed by its entry: seed 2 continues
  // from `starts[2]`. `worst` receives the signed edge that is entered across the widest gap.
  const Step widest = ChainFrom({count, starts, ends}, -seed, kNoTolerance).widest;
  worst = widest.link;
  return widest.gap;
}
