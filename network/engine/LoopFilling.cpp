// Loading a finished network, and keeping the books while its loops are filled with faces.

#include <algorithm>
#include <limits>
#include <utility>

#include "VKMBvqBaseNetworkAlgo.h"
#include "VKMCldEdgeFaceServices.h"
#include "network/engine/Network.h"
#include "network/engine/Ribbon.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"

using namespace vkm::network;

namespace {

// What `SetCurveNetwork` answers when it refuses its input; 0 means loaded. `kNoEdge` also serves
// the filling methods below.
constexpr int kEngineNotEmpty = 1;
constexpr int kNoEdge = 2;
constexpr int kMissingArray = 4;
constexpr int kWrongNodeCount = 5;
constexpr int kWrongNormalCount = 6;
constexpr int kWrongFlagCount = 7;
constexpr int kSideClaimedTwice = 11;

// Answers of the filling methods. Values repeat, so a code means something only together with the
// method that gave it: 3 is a missing edge from `GetInfoLoopToFill` but a missing factory from
// `SetEmptyLoop`.
constexpr int kBadNumber = 1;
constexpr int kNullFace = 2;
constexpr int kMissingEdge = 3;
constexpr int kNoFactory = 3;
constexpr int kWrongFillingState = 100;
constexpr int kNoReplacementSlot = 110;

constexpr int kLastOfRing = -1;

constexpr double kRibbonTolerance = 0.0035;
constexpr int kRibbonDegree = 6;
constexpr int kRibbonArcs = 1;

constexpr double kMatchingDistance = 0.1;
constexpr double kMatchingAngle = 1.0;  // degrees

/// Positions that the lists do not have are left out.
void LoadLoops(Network& network, const VKMRawCollint& starts, const VKMRawCollint& ends,
               const VKMRawCollint& edges, const VKMRawCollint& sides) {
  network.loops.RemoveAll();
  network.loops.Resize(starts.Size());
  // Starts and ends are inclusive positions counted from 1: starts 1, 4 and ends 3, 6 give loop 1
  // the positions 1 to 3 and loop 2 the positions 4 to 6. A loop with a start but no end stays in
  // the list without entries.
  for (int loop = 1; loop <= std::min(starts.Size(), ends.Size()); ++loop) {
    const int last = std::min({ends[loop], edges.Size(), sides.Size()});
    for (int position = std::max(starts[loop], 1); position <= last; ++position) {
      network.loops[loop].entries.push_back({edges[position], sides[position]});
    }
  }
}

/// Tells each edge its loops; false when two claim one side.
bool ClaimSides(Network& network) {
  for (Edge& edge : network.edges) edge.loops.fill(edge.isActive ? 0 : kInactiveEdge);
  for (int loop = 1; loop <= network.loops.Size(); ++loop) {
    for (const LoopEntry& entry : network.loops[loop].entries) {
      if (!network.HasEdge(entry.edge)) continue;
      // Side 1 goes to the first slot and -1 to the second. Only a positive owner blocks the
      // claim, so the mark of an inactive edge is overwritten by a loop that lists it.
      int& owner = network.edges[entry.edge].loops[entry.side > 0 ? 0 : 1];
      if (owner > 0) return false;
      owner = loop;
    }
  }
  return true;
}

/// False unless the links make `nodeCount` rings, one from each first end.
bool LoadNodes(Network& network, const int* links, int nodeCount, const int* firstEnds) {
  // Links are indexed by end number, from 1, with two ends to an edge. Each ring closes with one
  // end marker, so a triangle of three edges must show three markers among its six links.
  const int endCount = 2 * network.edges.Size();
  if (std::count(links + 1, links + 1 + endCount, kLastOfRing) != nodeCount) return false;
  std::vector<bool> isTaken(endCount + 1);
  for (int node = 1; node <= nodeCount; ++node) {
    std::vector<int> ring;
    for (int end = firstEnds[node]; end != kLastOfRing; end = links[end]) {
      // An end may be taken once over all the rings. This also stops a chain of links that runs
      // back into itself, which would otherwise never reach the marker.
      if (end < 1 || end > endCount || isTaken[end]) return false;
      isTaken[end] = true;
      ring.push_back(end);
    }
    network.AddNode(std::move(ring));
  }
  return true;
}

/// Gives the edge a curve on the face if it needs one; false when it does not lie there.
bool LayOnFace(const Network& network, VKMEdge& edge, const VKMFace* face) {
  // An edge that bounds the face or already has a curve on it is left untouched. Otherwise one is
  // computed and stored on the edge, so a later call returns here.
  if (edge.IsBounding(face) || edge.HasGeometryOnFace(face)) return true;
  VKMPCurve* curve = VKMPGMTopologicalBasic::GetGeometryOn(network.configuration, &edge, face);
  if (curve) edge.SetGeometryOnFace(face, curve);
  return curve != nullptr;
}

// The ribbon is built at the first request and kept in the edge's record, from which later
// requests take it. It follows the edge that was current at that time, so it has to go through
// `RemoveRibbon` when that edge is given up.
VKMCurve* RibbonOf(Network& network, int number, const VKMEdge* current) {
  VKMCurve*& ribbon = network.edges[number].improvedCurve;
  if (!ribbon) {
    ribbon = ComputeRubanOnEdge(network.factory, network.mesh, current, nullptr, kRibbonTolerance,
                                kRibbonDegree, kRibbonArcs)
                 .curve;
  }
  return ribbon;
}

/// The first candidate that has both ends and tangents of the edge, else the one whose farther end
/// is nearest; null when there is no candidate.
VKMEdge* FindMatch(const VKMEdge* edge, const VKMListPtrVKMEdge& candidates) {
  const VKMCldEdgeFaceServices services;
  VKMEdge* nearest = nullptr;
  double nearestGap = std::numeric_limits<double>::infinity();
  for (VKMEdge* candidate : candidates) {
    double nearGap = 0, farGap = 0, nearAngle = 0, farAngle = 0;
    int side = 0;
    VKMMathPoint point;
    services.GetDistanceAngleBout2Edges(edge, candidate, nearGap, farGap, nearAngle, farAngle, side,
                                        side, point, point);
    // A candidate that passes both limits wins at once, even over a nearer one seen before. With
    // farther gaps of 0.3, 0.05 and 0.08 and largest angles of 0, 4 and 0.5 degrees, the third is
    // returned; without it, the second would be the fallback.
    if (farGap <= kMatchingDistance && std::max(nearAngle, farAngle) <= kMatchingAngle) {
      return candidate;
    }
    if (farGap < nearestGap) {
      nearest = candidate;
      nearestGap = farGap;
    }
  }
  return nearest;
}

/// For each of the input edges, a boundary edge of the face of its own; null once all are taken.
VKMListPtrVKMEdge DevenirEdgeLoop(const Network& network, const VKMFace* face,
                                  const VKMRawCollint& numbers) {
  VKMListPtrVKMEdge boundary;
  VKMCldEdgeFaceServices().ExtractEdgeFace(face, boundary);
  VKMListPtrVKMEdge matches;
  for (const int number : numbers) {
    VKMEdge* match = FindMatch(network.edges[number].input, boundary);
    // Taking the match out of the boundary keeps two input edges from sharing it. The outcome
    // therefore depends on the order of the numbers.
    boundary.RemoveValue(match);
    // A null match is appended too, because `SetLoopFilled` pairs matches with edge numbers by
    // position.
    matches.Append(match);
  }
  return matches;
}

/// The first slot that holds the loop, or that is free for 0; null when there is none.
Replacement* SlotOf(Edge& edge, int loop) {
  // An edge borders at most two loops, hence two slots. Asking for 0 finds room for a new
  // replacement; asking for a loop finds the one to take back.
  const auto slot = std::ranges::find(edge.replacements, loop, &Replacement::loop);
  return slot == edge.replacements.end() ? nullptr : &*slot;
}

}  // namespace

// The field is cleared as the curve is handed over, so `RibbonOf` builds a new one when next
// asked.
void Network::RemoveRibbon(int edge) {
  factory->Remove(std::exchange(edges[edge].improvedCurve, nullptr));
}

// The order of loading matters: loops and rings refer to edges by number, and node positions
// depend on the CN codes of the edges. Each computed flag is raised only once its own data has
// been accepted, so a refusal leaves the later flags down.
int VKMBvqBaseNetworkAlgo::SetCurveNetwork(
    const VKMListPtrVKMEdge& edges, const VKMListPtrVKMFace& faces, const VKMRawCollint& snFlags,
    const VKMRawCollint& cnCodes, const VKMRawCollint& loopStarts, const VKMRawCollint& loopEnds,
    const VKMRawCollint& loopEdges, const VKMRawCollint& loopSides, const int* ringLinks,
    int nodeCount, const int* nodeFirstEnds, const VKMRawColldouble& nodeNormals) {
  Network& network = *_network;
  if (!network.edges.IsEmpty()) return kEngineNotEmpty;
  network.isLoaded = true;
  network.mesh = nullptr;
  network.angularTolerance = Network::kUnsetAngle;
  network.areNodesComputed = false;
  network.areNormalsComputed = false;
  network.areLoopsComputed = false;
  network.areNodesAdjusted = false;

  VKMRawCollint numbers;
  AddEdge(edges, faces, numbers);
  if (network.edges.IsEmpty()) return kNoEdge;

  LoadLoops(network, loopStarts, loopEnds, loopEdges, loopSides);
  if (!ClaimSides(network)) return kSideClaimedTwice;
  if (!UpdateSNConstraint(snFlags)) return kWrongFlagCount;
  SetCNConstraints(cnCodes);
  network.areLoopsComputed = true;

  if (!ringLinks || !nodeFirstEnds) return kMissingArray;
  if (!LoadNodes(network, ringLinks, nodeCount, nodeFirstEnds)) return kWrongNodeCount;
  if (nodeNormals.Size() != 3 * nodeCount) return kWrongNormalCount;
  for (int node = 1; node <= nodeCount; ++node) {
    // Three numbers per node, one node after another: node 2 reads from offset 3, that is the
    // fourth to sixth values.
    network.nodes[node].normal = VKMMathVector(nodeNormals.begin() + 3 * (node - 1));
  }
  network.areNodesComputed = true;
  network.areNormalsComputed = true;
  network.isDeformationGlobal = false;
  return 0;
}

// The five lists run in parallel, one entry per edge of the loop, with null where an edge has no
// face or no ribbon. They are emptied before the first check, so nothing from an earlier call
// survives a refusal.
int VKMBvqBaseNetworkAlgo::GetInfoLoopToFill(int loop, VKMListPtrVKMEdge& edges,
                                             VKMListPtrVKMFace& faces, VKMListPtrVKMCurve& ribbons,
                                             VKMRawCollint& flags, VKMRawCollint& edgeNumbers) {
  edges.RemoveAll();
  faces.RemoveAll();
  ribbons.RemoveAll();
  flags.RemoveAll();
  edgeNumbers.RemoveAll();
  Network& network = *_network;
  if (!network.HasLoop(loop)) return kBadNumber;
  try {
    AjustementPourUneMaille(loop);
  } catch (const VKMError&) {
    // The edges serve as they are: the fitting repairs its contour itself.
  }

  VKMRawCollint sides;
  // Covers both a count of 0 and a negative status.
  if (GetEdgeListePourUneLoop(loop, edgeNumbers, sides) <= 0) return kNoEdge;
  for (const int number : edgeNumbers) {
    if (!network.HasEdge(number)) return kMissingEdge;
    // The edge and face are those a neighbouring filled loop has left on this edge, if there is
    // one; otherwise the current edge and its support.
    const EdgeInfo info = network.InfoOf(number);
    // An edge that cannot be laid on its face is still handed over, but without the face and with
    // flag 0, so no condition refers to a face it does not lie on.
    const bool isOffItsFace = info.face && !LayOnFace(network, *info.edge, info.face);
    const int flag = isOffItsFace ? 0 : network.edges[number].snConstraint;
    // A ribbon stands in for a face that is not there, so it is made only for an edge without one
    // whose flag is 1.
    const bool needsRibbon = network.usesRibbon && !info.face && flag == 1;
    edges.Append(info.edge);
    faces.Append(isOffItsFace ? nullptr : info.face);
    flags.Append(flag);
    ribbons.Append(needsRibbon ? RibbonOf(network, number, info.edge) : nullptr);
  }
  return 0;
}

// Once recorded, the boundary edges of the face replace the input edges in `InfoOf`, so the loop
// across a shared edge is then filled against this face.
int VKMBvqBaseNetworkAlgo::SetLoopFilled(int loop, const VKMRawCollint& edgeNumbers,
                                         VKMFace* face) {
  Network& network = *_network;
  if (!network.HasLoop(loop)) return kBadNumber;
  if (!face) return kNullFace;
  if (network.loops[loop].face) return kWrongFillingState;
  // The numbers are checked before anything is written, because the matching and the loop below
  // index the edges with them directly.
  if (!std::ranges::all_of(edgeNumbers, [&](int edge) { return network.HasEdge(edge); })) {
    return kBadNumber;
  }

  const VKMListPtrVKMEdge matches = DevenirEdgeLoop(network, face, edgeNumbers);
  network.loops[loop].face = face;
  for (int position = 1; position <= matches.Size(); ++position) {
    if (!matches[position]) continue;
    Edge& edge = network.edges[edgeNumbers[position]];
    // A free slot is one whose loop is 0. The slot stores the loop number along with the edge,
    // which is how `SetEmptyLoop` finds it again.
    Replacement* slot = SlotOf(edge, 0);
    if (!slot) return kNoReplacementSlot;
    *slot = {matches[position], loop};
    edge.storedType = edge.Type();
  }
  return 0;
}

int VKMBvqBaseNetworkAlgo::SetEmptyLoop(int loop) {
  Network& network = *_network;
  // The factory is needed to remove ribbons and modified edges. Without computed loops this test
  // is passed over, and `HasLoop` then refuses the number.
  if (network.areLoopsComputed && !network.factory) return kNoFactory;
  if (!network.HasLoop(loop)) return kBadNumber;
  if (!network.loops[loop].face) return kWrongFillingState;
  // The chain is taken as a copy before the edges change: it is worked out from the current edges,
  // and the steps below reset those one by one.
  const std::vector<LoopEntry> chain = network.ChainOf(loop);
  if (chain.empty()) return kNoEdge;

  for (const LoopEntry& entry : chain) {
    if (!network.HasEdge(entry.edge)) return kNoReplacementSlot;
    Edge& edge = network.edges[entry.edge];
    Replacement* slot = SlotOf(edge, loop);
    if (!slot) return kNoReplacementSlot;
    *slot = {};
    network.RemoveRibbon(entry.edge);
    // With a null modified edge, `Current` falls back to the input edge.
    network.ReplaceModifiedEdge(entry.edge, nullptr);
    // The type is read after the slot and the modified edge are cleared. An edge with both
    // replacements (5) whose first slot is freed becomes 4; an edge left with none becomes 1.
    edge.storedType = edge.Type();
  }
  // The face is only forgotten here, not removed. Clearing it last means that a call which stops
  // early leaves the loop marked as filled.
  network.loops[loop].face = nullptr;
  return 0;
}
