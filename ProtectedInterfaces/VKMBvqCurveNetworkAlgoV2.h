#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/TopologyLists.h"

class VKMBvqBaseNetworkAlgoV2;
class VKMCldPolygon;
class VKMGeoFactory;
class VKMTopData;

namespace vkm::network {
struct Pipeline;
}

/// Turns drawn edges into a network of nodes, edges and loops, and writes in the journal what
/// became of each. `VKMBvqTopCurveNetworkAlgoOper` runs it and makes a body of the result.
///
/// Three numberings count from 1: the **input edges**; the **pieces** into which they are cut and
/// merged, each with an input edge as its ancestor; and the **network edges**, which are the pieces
/// whose two ends lie on nodes. Queries use network edge numbers unless they say otherwise, and
/// answer from whatever stage the last run has reached. New edges stay in the factory.
class VKM_EXPORT VKMBvqCurveNetworkAlgoV2 {
public:
  /// For each edge, a support face or null, and a code as for
  /// `VKMBvqNetworkEngine::SetCNConstraints`. **`topData` is dropped when the lists differ in
  /// length**, so that a run fails; otherwise it must outlive the driver, like the factory.
  VKMBvqCurveNetworkAlgoV2(VKMGeoFactory* factory, VKMTopData* topData,
                           const VKMListPtrVKMEdge& edges, const VKMListPtrVKMCell& cells,
                           const VKMRawCollint& constraints);
  VKMBvqCurveNetworkAlgoV2(const VKMBvqCurveNetworkAlgoV2&) = delete;
  VKMBvqCurveNetworkAlgoV2& operator=(const VKMBvqCurveNetworkAlgoV2&) = delete;
  virtual ~VKMBvqCurveNetworkAlgoV2();

  /// The distance within which edges cross and ends meet. **Set it**: without it the breaker and
  /// the engine each take a value of their own.
  void SetToleranceG0(double tolerance);
  /// The largest kink that is made tangent, in degrees; none by default.
  void SetAngleG1Max(double angle);
  /// The scan on which the edges lie. Without one, loops are found as short cycles.
  void SetPolygon(VKMCldPolygon* mesh);
  /// Cut pieces shorter than `length` are dropped; unless `use` is set, the G0 tolerance serves.
  void SetFilterLength(double length, unsigned char use);
  /// An id for each input edge; one that is not 0 marks the edge as changed.
  void SetEdgesToTrack(const VKMRawCollint& ids);
  /// Stored only, until the next break stage.
  void SetBreakEdges(const VKMListPtrVKMEdge& edges);
  void SetErrInfos(const VKMRawCollint& nodes, const VKMRawCollint& edges,
                   const VKMRawCollint& loops);

  /// Runs the seven stages below from the input edges, up to the first that fails.
  ///
  /// A stage answers 0 when done, -1 when there is no node or no node look-up before it or a piece
  /// strays from the mesh, -2 for an input edge without a code, -3 for a piece without ancestor, or
  /// else the status of the breaker or the engine.
  int ComputeCurveNetwork();

  /// Cuts the input edges where they cross. With a mesh and a G0 tolerance, answers -1, with the
  /// piece in the error lists, when a piece strays from the mesh by more than 5 G0 tolerances, as
  /// a stroke laid on what a view shows does where it jumps past a silhouette to another sheet;
  /// over a hole of the mesh it is measured from the surface that the hole leaves out.
  int ComputeBreakEdge();
  /// Gathers the ends of the pieces into nodes. A node without a normal shows in the error lists,
  /// **not in the status**.
  int ComputeLookForNode();
  /// Deforms the pieces to meet at the nodes.
  int ComputeG0AdjustEdges();
  /// Removes the kinks within the G1 angle, moving no edge farther than the G0 tolerance from where
  /// it was: the change spreads over the half of the edge near the kink, and an edge that would
  /// move farther keeps its place and its kink.
  int ComputeTangency();
  /// Merges pieces that continue each other. `groups` has the ancestors of each new piece.
  int ComputeTopologySimplification(std::vector<std::vector<int>>& groups);
  /// Finds the loops.
  int ComputeLookForMesh();
  /// Lays the edges of each smooth sector of a node in one tangent plane.
  int ComputeAdjustNode();

  int GetNbLoops() const;
  int GetNbNodes() const;
  /// 1 for a node that does not exist or has no normal.
  int GetInfoNoeud(int node, VKMMathPoint& point, VKMMathVector& normal) const;

  /// The network edges, with their support faces and ancestors. **`faces` is appended to.**
  void GetEdges(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces, VKMRawCollint& ancestors) const;
  /// The same for all pieces.
  void GetAllEdgeOutList(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                         VKMRawCollint& ancestors) const;
  /// For each network edge, 1 for a crease and 0 where the surfaces are to meet tangentially.
  /// Answers 1 before a node look-up, like the two tables below.
  int GetEdgesConstraint(VKMListPtrVKMEdge& edges, VKMRawCollint& codes);

  /// The edges of a loop in order, negative where it runs from the end vertex to the start vertex.
  /// Answers their number, or -1 for a bad loop.
  ///
  /// `nodes` holds the first edge's start node and then each edge's end node, **whichever way the
  /// loop runs it**, so it can repeat one node and miss another. To walk the nodes, use
  /// `GetAllNodeEdge` with the signs.
  int GetEdgesForALoop(int loop, VKMRawCollint& edges, VKMRawCollint& nodes) const;
  /// The edges about a node, with the sign -1 for one that has its lower parameter there, else 1.
  /// Answers their number, or -1 for a bad node.
  int GetEdgesForANode(int node, VKMRawCollint& edges, VKMRawCollint& signs) const;
  /// For each network edge, the nodes at the lower and the higher parameter of its curve.
  int GetAllNodeEdge(std::vector<std::vector<int>>& nodesOfEdges) const;
  /// For each network edge, the two loops that share it; 0 where there is none.
  int GetAllLoopPartageEdge(std::vector<std::vector<int>>& loopsOfEdges) const;

  /// Where the last failing stage of the last run failed. **The edges are piece numbers.**
  void GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges, VKMRawCollint& loops) const;

  /// What the last run left out of the network, whether it succeeded or not: for each piece left
  /// out, the number of its input edge (from 1) in `inputs`, and in `reasons` why:
  /// - 1: an end of it meets no other end within the G0 tolerance (a dangling stem);
  /// - 2: its ends meet each other, and nothing else, within the G0 tolerance (a closed curve too
  ///   small to hold two nodes);
  /// - 3: it runs within the G0 tolerance of another piece from end to end (a stroke drawn
  ///   twice, or two strokes along one crease), and only the shorter of them is kept, whatever the
  ///   order of the strokes; of two as long to 1e-9, the earlier;
  /// - 4: it joins two nodes, but no loop runs along it.
  ///
  /// An input edge appears once for each piece of it that is left out. Empty before a run.
  void GetDroppedEdges(VKMRawCollint& inputs, VKMRawCollint& reasons) const;

  /// The network edges that merge pieces with a kink between them, and the largest such kink of
  /// each, in degrees. Only a run without G1 angle merges kinks (up to 5 degrees); with one, the
  /// tangency stage smooths the kinks within the angle, and a kink that it cannot smooth without
  /// moving an edge farther than the G0 tolerance stays a node.
  void GetMergedKinks(VKMRawCollint& edges, VKMRawColldouble& degrees) const;
  /// The network edge number of a piece, or -1.
  int GetIDFeatFromAlgo(int piece) const;

  /// Whether a **piece** comes from a marked input edge.
  int isEdgeModified(int piece, int& id) const;
  /// Whether such a piece meets a node of the loop. Its id is listed once for each such node.
  int isLoopModified(int loop, VKMRawCollint& ids) const;

  /// The pieces as the break stage left them.
  void GetBreakEdges(VKMListPtrVKMEdge& edges) const;
  void GetEdgeInList(VKMListPtrVKMEdge& edges) const;

private:
  VKMBvqBaseNetworkAlgoV2* Engine() const;
  int RunStages();

  const std::unique_ptr<vkm::network::Pipeline> _pipeline;
  VKMTopData* _topData;
  VKMRawCollint _trackingIds;
  VKMListPtrVKMEdge _breakEdges;
  bool _usesFilterLength = false;
};
