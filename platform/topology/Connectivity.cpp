/*
 * Sorts edges, faces and plain numbered items into connected sets. Edges are turned into links
 * between node numbers; joining the nodes tells which links hang together, while walking from end
 * to end puts them into oriented chains, and chains with the same lowest node make one group.
 * Faces go another way: a search spreads over shared edges and hands a sense from a face to its
 * neighbours as it reaches them. No state outlives a call.
 */
#include "platform/topology/Connectivity.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "platform/math/DisjointSets.h"
#include "platform/topology/Topology.h"

namespace vkm {
namespace {

constexpr int kNone = -1;

/// For each end, numbered 2 link + side, the only other end at its node, if there is just one.
std::vector<int> PairEnds(const std::vector<std::array<int, 2>>& links) {
  std::unordered_map<int, std::vector<int>> endsByNode;
  const int endCount = 2 * static_cast<int>(links.size());
  for (int end = 0; end < endCount; ++end) endsByNode[links[end / 2][end % 2]].push_back(end);
  std::vector<int> partners(endCount, kNone);
  for (const auto& [node, ends] : endsByNode) {
    // A free end, or a node where three or more ends meet, keeps kNone, which stops a walk there.
    // A lone link {5, 5} has both its ends at one node and becomes its own partner.
    if (ends.size() != 2) continue;
    partners[ends[0]] = ends[1];
    partners[ends[1]] = ends[0];
  }
  return partners;
}

short SignOf(short orientation) { return orientation < 0 ? kReversed : kForward; }

/// An edge as one face of a list runs along it.
struct EdgeUse {
  int face;
  short orientation;
};

template <class Visitor>
void ForEachEdgeUse(const VKMFace& face, Visitor visit) {
  for (int rank = 1; rank <= face.GetNbLoops(); ++rank) {
    for (const auto& [edge, orientation] : face.GetLoop(rank)->GetCells()) visit(edge, orientation);
  }
}

}  // namespace

std::vector<std::vector<ChainLink>> ChainLinks(const std::vector<std::array<int, 2>>& links) {
  const std::vector<int> partners = PairEnds(links);
  std::vector<bool> taken(links.size());
  // The links met on leaving through an end, each oriented as it is met.
  const auto walkFrom = [&](int end) {
    std::vector<ChainLink> met;
    // `entry ^ 1` is the other end of the link just entered, so end 6 leads to end 7. The `taken`
    // test ends the walk on a cycle, which has no kNone to stop at.
    for (int entry = partners[end]; entry != kNone && !taken[entry / 2];
         entry = partners[entry ^ 1]) {
      taken[entry / 2] = true;
      met.push_back({entry / 2, entry % 2 == 0 ? kForward : kReversed});
    }
    return met;
  };

  std::vector<std::vector<ChainLink>> chains;
  for (int first = 0; first < static_cast<int>(links.size()); ++first) {
    if (taken[first]) continue;
    taken[first] = true;
    // This walk has to come first. On the cycle {0,1}, {1,2}, {2,0} it takes links 1 and 2, the
    // walk the other way finds nothing, and the chain starts with link 0.
    const std::vector<ChainLink> after = walkFrom(2 * first + 1);
    std::vector<ChainLink>& chain = chains.emplace_back(walkFrom(2 * first));
    // The walk back lists links away from `first` and oriented that way, so both order and signs
    // are turned. For {1,2}, {0,1} it meets link 1 reversed, which becomes link 1 forward before
    // link 0.
    std::ranges::reverse(chain);
    for (ChainLink& link : chain) link.orientation = -link.orientation;
    chain.push_back({first, kForward});
    chain.insert(chain.end(), after.begin(), after.end());
  }
  return chains;
}

std::vector<int> LowestConnected(int count, const std::vector<std::array<int, 2>>& pairs) {
  DisjointSets sets(count);
  for (const auto& [a, b] : pairs) sets.Join(a, b);
  std::vector<int> lowest(count);
  for (int item = 0; item < count; ++item) lowest[item] = sets.Lowest(item);
  return lowest;
}

std::vector<std::vector<OrientedEdge>> GroupEdges(const std::vector<OrientedEdge>& edges) {
  std::unordered_map<const VKMVertex*, int> nodes;
  int nodeCount = 0;
  const auto nodeOf = [&](const VKMVertex* vertex) {
    // A missing vertex gets a number of its own, so two edges that lack vertices are not joined
    // there.
    if (!vertex) return nodeCount++;
    const auto [entry, isNew] = nodes.try_emplace(vertex, nodeCount);
    nodeCount += isNew;
    return entry->second;
  };
  std::vector<std::array<int, 2>> links;
  for (const auto& [edge, orientation] : edges) {
    const OrientedEdge use{edge, SignOf(orientation)};
    links.push_back({nodeOf(EntryOf(use)), nodeOf(ExitOf(use))});
  }

  const std::vector<int> roots = LowestConnected(nodeCount, links);
  std::vector<int> groupOfRoot(nodeCount, kNone);
  std::vector<std::vector<OrientedEdge>> groups;
  for (const std::vector<ChainLink>& chain : ChainLinks(links)) {
    // All links of a chain are connected, so a node of its first link stands for the whole chain.
    int& group = groupOfRoot[roots[links[chain.front().index][0]]];
    if (group == kNone) {
      group = static_cast<int>(groups.size());
      groups.emplace_back();
    }
    for (const auto& [index, orientation] : chain) {
      OrientedEdge& use = groups[group].emplace_back(edges[index]);
      if (use.orientation == kUnknownOrientation) use.orientation = orientation;
    }
  }
  return groups;
}

std::vector<std::vector<Oriented<VKMFace>>> GroupFaces(std::vector<Oriented<VKMFace>> faces) {
  const int count = static_cast<int>(faces.size());
  std::unordered_map<const VKMCell*, std::vector<EdgeUse>> usesByEdge;
  for (int face = 0; face < count; ++face) {
    ForEachEdgeUse(*faces[face].cell, [&](const VKMCell* edge, short orientation) {
      usesByEdge[edge].push_back({face, orientation});
    });
  }

  std::vector<bool> taken(count);
  std::vector<std::vector<Oriented<VKMFace>>> groups;
  for (int first = 0; first < count; ++first) {
    if (taken[first]) continue;
    taken[first] = true;
    // The first face must have a definite sense before the search spreads, as its neighbours'
    // senses are multiplied from it.
    faces[first].orientation = SignOf(faces[first].orientation);
    std::vector<int> members{first};
    // `members` is also the queue and grows while it is read, hence the index instead of an
    // iterator.
    for (std::size_t next = 0; next < members.size(); ++next) {
      const Oriented<VKMFace> current = faces[members[next]];
      ForEachEdgeUse(*current.cell, [&](const VKMCell* edge, short orientation) {
        for (const EdgeUse& other : usesByEdge[edge]) {
          // The first neighbour to reach a face settles its sense; a later one that disagrees, as
          // on a Möbius strip, changes nothing.
          if (taken[other.face]) continue;
          taken[other.face] = true;
          members.push_back(other.face);
          // Neighbours that agree run along their edge in opposite directions.
          short& sense = faces[other.face].orientation;
          if (sense == kUnknownOrientation) {
            // With a current sense of 1 and both faces running along the edge as 1, the other gets
            // -1; if it runs along it as -1, it gets 1.
            sense = -current.orientation * orientation * other.orientation;
          }
        }
      });
    }
    std::ranges::sort(members);
    auto& group = groups.emplace_back();
    for (const int member : members) group.push_back(faces[member]);
  }
  return groups;
}

}  // namespace vkm
