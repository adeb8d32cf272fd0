#pragma once

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/math/VKMMathLists.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/topology/TopologyLists.h"

class VKMBvqTools_AdjustNode;
class VKMCldPolygon;
class VKMCurve;
class VKMGeoFactory;
class VKMHWBJournalList;
class VKMTopData;

// The data of the network engine. Edges, ends, nodes and loops count from 1, as `VKMList` does.
namespace vkm::network {

class CycleSearch;

enum class Version { First, Second };

/// The two ends of an edge. A loop that leaves a node through one runs the edge on that side.
inline constexpr int kStartSide = 0;
inline constexpr int kEndSide = 1;

constexpr int EdgeVertex(int edge, int side) {
  return side == kStartSide ? 2 * edge - 1 : 2 * edge;
}
constexpr int EdgeOfEnd(int end) { return (end + 1) / 2; }
constexpr int SideOfEnd(int end) { return (end + 1) % 2; }
constexpr int SignOfEnd(int end) { return SideOfEnd(end) == kStartSide ? -1 : 1; }
constexpr int OppositeEnd(int end) { return end - SignOfEnd(end); }

/// Callers receive these values.
enum class EdgeType {
  Input = 1,
  Modified = 2,
  FirstReplacement = 3,
  SecondReplacement = 4,
  BothReplacements = 5,
};

/// The values of `Network::constraintCodes`.
inline constexpr int kOnNoNode = -1;
inline constexpr int kSmoothEdge = 0;
inline constexpr int kCreaseEdge = 1;

/// In `Edge::loops`, for an inactive edge.
inline constexpr int kInactiveEdge = -1;

/// One end of an input edge.
struct End {
  double parameter = 0;
  VKMMathPoint point;
  VKMMathVector tangent;  ///< Unit, and along the curve at both ends.
  int node = 0;
};

/// The boundary edge of the face that fills a loop.
struct Replacement {
  VKMEdge* edge = nullptr;
  int loop = 0;
};

struct Edge {
  VKMEdge* Current() const { return modified ? modified : input; }
  EdgeType Type() const;

  VKMEdge* input = nullptr;
  VKMFace* support = nullptr;
  VKMCurve* curve = nullptr;  ///< Of the input edge, like the ends and the length.
  std::array<End, 2> ends;    ///< By side; the start has the lower parameter.
  double length = 0;
  bool isActive = true;

  int cnConstraint = 0;
  int snConstraint = 0;
  int trackingMark = 0;

  VKMEdge* modified = nullptr;
  VKMCurve* improvedCurve = nullptr;  ///< The ribbon, which the engine owns.
  std::array<Replacement, 2> replacements;

  /// The engine owns `modified` only while this says `Modified`. Adjustment node by node and loop
  /// filling keep it equal to `Type()`; the other stages make edges that outlive the engine.
  EdgeType storedType = EdgeType::Input;

  /// The two loops that share the edge, or 0. Which comes first depends on who wrote them.
  std::array<int, 2> loops{};
};

struct Node {
  std::vector<int> ring;  ///< Its ends; counter-clockwise about the normal once it has one.
  VKMMathPoint position;
  std::optional<VKMMathVector> normal;
};

struct LoopEntry {
  int edge = 0;
  int side = 0;
};

struct Loop {
  std::vector<LoopEntry> entries;  ///< A loaded network has the sides 1 and -1 here.
  VKMFace* face = nullptr;
};

/// An edge as its users see it: replaced by that of a filled loop, else current.
struct EdgeInfo {
  EdgeType type = EdgeType::Input;
  VKMEdge* edge = nullptr;
  VKMFace* face = nullptr;
};

struct Network {
  static constexpr double kUnsetAngle = -1;
  static constexpr double kFirstNoValue = 1e30;

  Network();
  ~Network();

  /// Finds the loops as short cycles, and answers the status of the search.
  int ComputeShortestCycles();

  bool IsFirstVersion() const { return version == Version::First; }
  bool HasEdge(int edge) const { return edge >= 1 && edge <= edges.Size(); }
  bool HasNode(int node) const { return node >= 1 && node <= nodes.Size(); }
  bool HasLoop(int loop) const { return areLoopsComputed && loop >= 1 && loop <= loops.Size(); }
  bool ActivityEdge(int edge) const { return HasEdge(edge) && edges[edge].isActive; }

  End& EndAt(int end) { return edges[EdgeOfEnd(end)].ends[SideOfEnd(end)]; }
  const End& EndAt(int end) const { return edges[EdgeOfEnd(end)].ends[SideOfEnd(end)]; }

  /// The unit tangent with which the input edge leaves an end.
  VKMMathVector GetTangenteVertex(int end) const { return -SignOfEnd(end) * EndAt(end).tangent; }

  /// The edges of a node in ring order.
  std::vector<int> EdgesAt(int node) const;

  EdgeInfo InfoOf(int edge) const;

  /// What stands for a point that cannot be given.
  VKMMathPoint NoValue() const {
    const double value = IsFirstVersion() ? kFirstNoValue : std::numeric_limits<double>::max();
    return {value, value, value};
  }

  /// The number of the new edge, or 0 when it is refused.
  int AddEdge(VKMEdge* edge, VKMFace* support);

  /// Appends a node and tells its ends. It lies on the first end of an edge with a CN code, else at
  /// the mean of its ends; with fewer than two it has the no-value.
  void AddNode(std::vector<int> ring);

  /// Sets the modified edge, which may be null. The one before is removed from the factory, unless
  /// it is the input edge or the result of tangency.
  void ReplaceModifiedEdge(int edge, VKMEdge* replacement);

  void RemoveRibbon(int edge);

  /// Empties the loops and clears their flag.
  void ClearLoops();

  /// The loop's edges as their current edges chain, with sides that follow those edges' vertices.
  /// Empty for a loop that does not exist.
  std::vector<LoopEntry> ChainOf(int loop) const;

  /// The nodes of a loop, as they are first met along its chain.
  std::vector<int> GetNoeudListePourUneLoop(int loop) const;

  /// The caller's journal; null in the first version.
  VKMHWBJournalList* Journal() const;

  /// Reports a modification, if there is a journal.
  void ReportModification(const VKMListPtrVKMEdge& before, VKMEdge* after) const;

  /// Hands the G0 tolerance and the kind of deformation to an adjuster.
  void Configure(VKMBvqTools_AdjustNode& adjuster) const;

  /// Appends the numbers of the adjuster's error edges, as input and as modified edges.
  void RecordErrorEdges(VKMBvqTools_AdjustNode& adjuster);

  Version version = Version::First;
  VKMGeoFactory* factory = nullptr;
  VKMRef<VKMSoftwareConfiguration> configuration;
  VKMTopData* topData = nullptr;
  VKMCldPolygon* mesh = nullptr;

  double toleranceG0 = 0;
  double angularTolerance = kUnsetAngle;  ///< Degrees.
  bool reducesSegmentation = false;

  // Only the first version can change these.
  unsigned char constraintsMethod = 0;
  int deformationMethod = 0;
  bool isDeformationGlobal = true;
  bool usesRibbon = false;
  bool propagatesTangency = false;
  bool isLoaded = false;  ///< By `SetCurveNetwork`, and not clustered since.

  VKMList<Edge> edges;
  VKMList<Node> nodes;
  VKMList<Loop> loops;

  bool areNodesComputed = false;
  bool areNormalsComputed = false;
  bool areLoopsComputed = false;
  bool areNodesAdjusted = false;
  bool isTangencyAdapted = false;

  double smallestGap = kFirstNoValue;
  VKMMathPoint smallestGapPosition;

  VKMRawCollint errorNodes;
  VKMRawCollint errorEdges;
  VKMRawCollint errorLoops;

  // By edge, as of the last `UpdateCNConstraint`; empty before the first.
  VKMRawCollint adjustmentCodes;
  VKMRawCollint constraintCodes;
  VKMListPtrVKMEdge constraintEdges;

  std::vector<VKMMathPlane> medianPlanes;
  VKMListPtrVKMEdge tangencyResults;
  /// For each edge, the curve that it was drawn as, or null: the tangency stage measures how far
  /// it moves an edge from this.
  VKMListPtrVKMEdge referenceEdges;
  /// Each edge made by the last simplification, with the largest angle between the edges that it
  /// merges, in degrees.
  std::vector<std::pair<VKMEdge*, double>> mergedKinks;
  VKMListValVKMMathPoint debugTangentPoints;
  VKMListValVKMMathVector debugTangents;

  std::unique_ptr<CycleSearch> cycleSearch;  ///< Never null.
};

}  // namespace vkm::network
