#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMString.h"
#include "platform/math/VKMMathLists.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/topology/TopologyLists.h"

class VKMBvqBaseNetworkAlgo;
class VKMCldPolygon;
class VKMGeoFactory;

namespace vkm::network {
struct Pipeline;
}

/// The first version of the network driver. It has the numberings, the stages and the statuses of
/// `VKMBvqCurveNetworkAlgoV2`, but writes no journal. Its stages can be switched, and it can lay
/// the pieces on the mesh. Switches are off by default unless they say otherwise.
class VKM_EXPORT VKMBvqCurveNetworkAlgo {
public:
  /// The factory must outlive the driver.
  VKMBvqCurveNetworkAlgo(VKMGeoFactory* factory, const VKMListPtrVKMEdge& edges);
  VKMBvqCurveNetworkAlgo(const VKMBvqCurveNetworkAlgo&) = delete;
  VKMBvqCurveNetworkAlgo& operator=(const VKMBvqCurveNetworkAlgo&) = delete;
  virtual ~VKMBvqCurveNetworkAlgo();

  // Inputs.

  /// 1, and no change, for null.
  int SetPolygon(VKMCldPolygon* mesh);
  /// The support face of each input edge; one without an entry has none.
  void SetFace(const VKMListPtrVKMCell& cells);
  /// Codes as for `VKMBvqNetworkEngine::SetCNConstraints`; ignored unless there is one per edge.
  void SetDeformabilityConstraints(const VKMRawCollint& codes);

  // Breaking and projection.

  /// The distance within which edges cross. **It does not gather the ends**: the node radius does.
  void SetToleranceG0(double tolerance);
  void SetAllIntersections();
  /// With the filter 1, the default, cut pieces shorter than the filter length are dropped. With 0
  /// the node radius serves, if it is the larger of the two. Any other value drops nothing.
  void SetEdgeFilter(unsigned char filter) { _edgeFilter = filter; }
  void SetFilterLength(double length);
  /// Replaces each piece by its projection on the mesh, smoothed within a tolerance of 0.5 unless
  /// another is set. A projected piece has no support face. A projection that strays more than 5
  /// of those tolerances from the surface, where its samples' feet jump past a silhouette or to
  /// another sheet, is no piece: the network then answers -1. Over a hole of the mesh it is
  /// measured from the surface that the hole leaves out, so a piece may bridge a hole.
  void SetPolygonProjection(unsigned char on) { _projects = on; }
  void SetSmoothingTolerance(double tolerance) { _smoothingTolerance = tolerance; }

  // Nodes and adjustment.

  /// The distance within which ends are one node; 0.2 unless positive. Answers 1.
  unsigned char Set_Rayon_Vertex(double radius);
  /// The largest kink that is made tangent, in degrees. It counts only with automatic tangency.
  void SetAngleG1Max(double angle);
  void SetAutomaticTangency(unsigned char on) { _automaticTangency = on; }
  /// Whether a run includes `ComputeG0AdjustEdges` (on), `ComputeTangency` (off) and
  /// `ComputeTopologySimplification` (on, unless CLD_CN_DISABLE_TOPO_SIMPL is in the environment).
  void SetAdjustG0Edges(unsigned char on) { _adjustsG0 = on; }
  void SetComputeAdaptTangency(unsigned char on) { _adaptsTangency = on; }
  void SetTopologySimplification(unsigned char on) { _simplifies = on; }
  /// Whether `ComputeAdjustNode` rebuilds each edge once, instead of going node by node.
  void SetNewAdjustNodeMethod(unsigned char on) { _rebuildsOnce = on; }
  /// These choose the engine's deformation method: 1 for adaptation, else 2 for smoothing, else 0.
  void SetNewAdaptationDef(unsigned char on) { _deformsByAdaptation = on; }
  void SetNewSmoothingDef(unsigned char on) { _deformsBySmoothing = on; }
  /// Handed to the engine. Global deformation is on by default.
  void SetGlobalDeformation(unsigned char on) { _isDeformationGlobal = on; }
  void SetConstraintsMethod(unsigned char method) { _constraintsMethod = method; }
  void SetReduceSegmentation(unsigned char on) { _reducesSegmentation = on; }

  // Stages.

  /// Runs the stages that are switched on, **except `ComputeAdjustNode`**, from the input edges.
  int ComputeCurveNetwork();

  /// Also answers the status of a failed projection. Without projection, with a mesh and a G0
  /// tolerance, answers -1 when a piece strays from the mesh by more than 5 G0 tolerances, as for
  /// `VKMBvqCurveNetworkAlgoV2::ComputeBreakEdge`.
  int ComputeBreakEdge();
  /// Also answers the status of `VKMBvqNetworkEngine::ComputeNoeud`.
  int ComputeLookForNode();
  int ComputeG0AdjustEdges();
  int ComputeTangency();
  int ComputeTopologySimplification(std::vector<std::vector<int>>& groups);
  int ComputeLookForMesh();
  int ComputeAdjustNode();

  // Results.

  /// The network edges: alone, with their ancestors, or with the ancestors of all that each merges,
  /// which are none when the simplification did not run.
  void GetEdgeOutList(VKMListPtrVKMEdge& edges) const;
  void GetEdgeOutList(VKMListPtrVKMEdge& edges, VKMRawCollint& ancestors) const;
  void GetEdgeOutList(VKMListPtrVKMEdge& edges, std::vector<std::vector<int>>& groups) const;
  void GetSimplifTopoEdgeOutList(VKMListPtrVKMEdge& edges,
                                 std::vector<std::vector<int>>& groups) const;
  /// The same for all pieces.
  void GetAllEdgesList(VKMListPtrVKMEdge& edges, VKMRawCollint& ancestors) const;
  void GetAllEdgesList(VKMListPtrVKMEdge& edges, std::vector<std::vector<int>>& groups) const;

  /// The engine's lists for a node and for a loop, in network edge numbers.
  int GetEdgeListForANode(int node, VKMRawCollint& edges, VKMRawCollint& signs) const;
  int GetEdgeListForAWire(int loop, VKMRawCollint& edges, VKMRawCollint& sides) const;

  /// The number of pieces **as they were cut**, before any was merged or dropped.
  int GetNbEdgeOut() const { return _cutPieceCount; }
  int GetNbNodes() const;
  int GetNbWires() const;

  /// The engine's answers, in piece numbers; 1 before a node look-up.
  int GetInfoNoeud(int node, VKMMathPoint& point, VKMMathVector& normal) const;
  int GetAllNetworksEdges(VKMListPtrVKMEdge& edges, VKMRawCollint& numbers) const;
  int GetAllVertices(VKMListValVKMMathPoint& points, VKMListValVKMUnicodeString& labels) const;

  /// For each network edge, 1 for a crease and 0 for a smooth edge; 1 before a node look-up.
  int GetConstraintsEdges(VKMListPtrVKMEdge& edges, VKMRawCollint& codes);

  /// The crossing points **of all runs so far**. Answers 1.
  int GetBreakNodes(VKMListValVKMMathPoint& points) const;
  /// As `VKMBvqBreakEdge::GetAllIntersections`: the points are the caller's to free.
  void GetAllIntersections(VKMListPtrVKMMathPoint& first, VKMListPtrVKMMathPoint& second,
                           VKMRawColldouble& distances) const;

  /// Where the last failing stage of the last run failed. The edges are piece numbers.
  void GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges, VKMRawCollint& loops) const;

  /// Always 1.
  int IsConstraintsOnNodeOK(int) const { return 1; }

  // For display. The first three are the current engine's, and write nothing without one.

  void GetComputeMathPlane(std::vector<VKMMathPlane>& planes) const;
  void GetDebugTangentes(VKMListValVKMMathPoint& points, VKMListValVKMMathVector& vectors) const;
  void GetDebugAdaptTangentes(VKMListPtrVKMEdge& edges) const;
  /// The pieces after the last G0 adjustment.
  void GetDebugVisuAdjustG0Edges(VKMListPtrVKMEdge& edges) const { edges = _adjustedEdges; }

private:
  VKMBvqBaseNetworkAlgo* Engine() const;
  int ProjectPieces();
  void PassDeformation();

  const std::unique_ptr<vkm::network::Pipeline> _pipeline;

  double _smoothingTolerance = 0.5;
  double _nodeRadius = 0;
  unsigned char _edgeFilter = 1;
  unsigned char _automaticTangency = 0;
  unsigned char _constraintsMethod = 0;
  bool _findsAllIntersections = false;
  bool _projects = false;
  bool _adjustsG0 = true;
  bool _adaptsTangency = false;
  bool _simplifies = true;
  bool _rebuildsOnce = false;
  bool _isDeformationGlobal = true;
  bool _deformsByAdaptation = false;
  bool _deformsBySmoothing = false;
  bool _reducesSegmentation = false;

  int _cutPieceCount = 0;
  VKMListValVKMMathPoint _crossings;
  VKMListPtrVKMEdge _adjustedEdges;
};
