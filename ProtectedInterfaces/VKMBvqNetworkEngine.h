#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/topology/TopologyLists.h"

class VKMCldPolygon;
class VKMGeoFactory;

namespace vkm::network {
struct Network;
}

/// What the two versions of the network engine share: one curve network while it is rebuilt.
///
/// Edges count from 1 in the order in which they were accepted; nodes and loops count from 1 too,
/// and 0 stands for none. Edge e has the start end 2e - 1, **at the lower parameter of its curve
/// whatever its orientation**, and the end end 2e. Its current edge is the one that adjustment,
/// tangency or merging made of it, else the one given.
///
/// Add the edges, make the settings, call `ComputeNoeud`, and then any of the later stages. A
/// status is 0 for success. The factory must outlive the engine.
class VKM_EXPORT VKMBvqNetworkEngine {
public:
  VKMBvqNetworkEngine(const VKMBvqNetworkEngine&) = delete;
  VKMBvqNetworkEngine& operator=(const VKMBvqNetworkEngine&) = delete;

  /// Removes from the factory the ribbons, and the edges that node-by-node adjustment made. Edges
  /// from the other stages outlive the engine.
  virtual ~VKMBvqNetworkEngine();

  // Edges and settings.

  /// Adds each edge with its support face, which is null where `faces` is too short. `numbers`
  /// receives 0 for an edge that is null, has no curve, is not finite, or runs against its curve
  /// in an engine without factory. An edge whose ends are closer than the G0 tolerance is numbered
  /// but inactive. Answers 0.
  int AddEdge(const VKMListPtrVKMEdge& edges, const VKMListPtrVKMFace& faces,
              VKMRawCollint& numbers);

  /// The scanned mesh on which the network lies; 1 for null.
  int SetPolygon(VKMCldPolygon* mesh);

  /// In degrees; -1, the default, leaves it unset. Answers 0.
  int SetTolAngulaire(double degrees);

  /// Stored only.
  void SetReduceSegmentation(bool reduces);

  /// One code for each edge, else 1 and no change. A code other than 0 puts the node on that edge's
  /// end, 1 makes the edge a crease, and 2 and 3 forbid merging it.
  int SetCNConstraints(const VKMRawCollint& codes);

  /// One flag for each edge, else false and no change: 1 where the surfaces are to meet
  /// tangentially, and any other value for 0. Success turns the first version to local deformation.
  bool UpdateSNConstraint(const VKMRawCollint& flags);

  int GetNbreEdge() const;

  /// The current edge; 1 for a bad number.
  int GetEdge(int edge, VKMEdge*& current) const;

  /// All that is recorded for an edge; 1, with zeroed outputs, for a bad number.
  int GetEdge(int edge, int& type, VKMEdge*& input, VKMFace*& support, VKMEdge*& modified,
              VKMEdge*& firstReplacement, int& firstLoop, VKMEdge*& secondReplacement,
              int& secondLoop) const;

  /// Answers the type, or 0 for a bad number. With 1 and 2 the outputs are the input or the
  /// modified edge, and the support face. With 3 and 4 they are the first or the second replacement
  /// and the face that fills its loop; with 5 there are both, and the first is given.
  int GetEdgeEtTypeInfo(int edge, VKMEdge*& current, VKMFace*& face) const;

  /// The numbers of the nodes, edges and loops at which stages have failed.
  void GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges, VKMRawCollint& loops) const;

  // Nodes.

  /// Gathers the ends within the G0 tolerance into nodes, drops edges with a free end until there
  /// is none, and gives each node its position, its normal and the order of its edges about that.
  /// A node that lies within G0 of the mesh takes the mesh's normal there. Elsewhere the edges
  /// leaving it give its normal, the mesh only its sense, and a normal within 15 degrees of an
  /// axis becomes that axis. The normals of each connected part of the network that has a node on
  /// the mesh then face one side of the surface: the nodes on one connected piece of the mesh face
  /// it together, as the mesh's normals there do, and between pieces the normals are carried from
  /// node to node along the edges, to the side that most of the part's nodes on the mesh face
  /// (with as many each way, the side that the larger area of their pieces faces), so that zones
  /// of the mesh wound against each other do not turn the edge orders of their nodes against each
  /// other.
  ///
  /// Answers 2 for a tolerance that is not positive. Answers 4, with the node and the edge in the
  /// error lists, when an edge leaves a node along its normal; later nodes then have no normal.
  int ComputeNoeud();

  int GetNbreNoeud() const;

  /// Whether both ends lie on nodes.
  bool IsConnectedEdge(int edge) const;

  /// The start end (`which` 0) or the end end of an edge, the other end, and the node of each.
  /// 1 for a bad edge.
  int EdgeVertexAndOpposite(int edge, int which, int& end, int& node, int& oppositeEnd,
                            int& oppositeNode) const;

  /// The edges of a node, counter-clockwise about its normal, with the sign -1 for a start end and
  /// 1 for an end end. Answers their number: 0 before `ComputeNoeud`, and -1 for a bad node.
  int GetEdgeListePourUnNoeud(int node, VKMRawCollint& edges, VKMRawCollint& signs) const;

  /// 1 for a bad node. The array of three then holds the version's no-value, 1e30 in the first and
  /// the largest double in the second; the point is untouched.
  int GetCoordsNoeud(int node, VKMMathPoint& position) const;
  int GetCoordsNoeud(int node, double* xyz) const;

  /// 1, with the no-value and a zero vector, for a bad node or one without a normal.
  int GetInfoNoeud(int node, VKMMathPoint& position, VKMMathVector& normal) const;

  /// The unit tangent with which the current edge leaves the node; 1 when it does not end there.
  int ComputeTangentAtEdgeNode(int edge, int node, VKMMathVector& tangent) const;

  // Loops.

  /// Traces the faces of a network that lies on a surface. A face is followed from node to node
  /// until it comes back along the side that it started on, so it may pass a node twice, as the
  /// outside of two loops that touch at a node does. The outer border of an open patch is a loop
  /// of its own, except that a single cycle gives one loop.
  ///
  /// Answers 1 before `ComputeNoeud`, 2 without normals, and 3, 4 or 100 for rings that do not
  /// match the edges. With 101 (a side is taken), 102 (an edge comes twice) and 104 (back on the
  /// first edge's other side) the loops so far can be read, the last of them incomplete, and the
  /// error lists name that loop and all nodes.
  int ComputeLoops();

  /// 0 until a search has found them.
  int GetNbreLoop() const;

  /// The edges of a loop in chain order. A side is 0 where the loop runs the current edge **from
  /// its start vertex to its end vertex**, else 1. Answers their number: 0 before a search, and -1
  /// for a bad loop.
  int GetEdgeListePourUneLoop(int loop, VKMRawCollint& edges, VKMRawCollint& sides) const;

  /// The two loops that share an edge, as a pair; 0 where there is none. Answers 1 for a bad edge,
  /// 2 before a search, and -1 for an inactive edge. For a single cycle the first version gives 1
  /// and 2, **although only loop 1 exists**, and the second 1 and 0.
  int GetLoopPartageEdge(int edge, int& loop0, int& loop1) const;

  /// The current edges and their numbers, loop after loop, so a shared edge comes twice. Answers 0.
  int GetAllNetworksEdges(VKMListPtrVKMEdge& edges, VKMRawCollint& numbers) const;

  // The steps of the search by shortest cycles. They work on what the last such search left. A node
  // path is a cycle of nodes; an edge path has -e for a step from the start end of e to its end
  // end, and e for the other way.

  /// Records the shortest cycles through `start`, or the one through its edge to `target` if that
  /// is not 0, and gives the neighbour to go on from, or 0. Each neighbour examined gets the mark
  /// 1. Answers 1, or 0 when it stops early.
  int ComputeMinPath(int start, int target, VKMRawCollint& neighbours, VKMRawCollint& marks,
                     unsigned char check, int& next);

  /// The shortest path over sides that are still free, avoiding `excludedEdge` if `block` is set.
  /// `length` includes the step back to `from`. Answers the number of nodes, 0 when there is none.
  int FindMinPathBetweenTwoNodes(int from, int to, VKMRawCollint& path, double& length,
                                 int excludedEdge, unsigned char block) const;

  /// Answers 1.
  int ConvertNodePathToEdgePath(const VKMRawCollint& nodePath, VKMRawCollint& edgePath) const;

  /// Whether a cycle that closes between `a` and `b` is likely to bound a face next to those found.
  bool CheckLoop(const VKMRawCollint& nodePath, int a, int b) const;

  // Changing the edges.

  /// Rebuilds each edge once, so that it ends on its nodes and, unless it is a crease, in their
  /// tangent planes. A second run starts again from the input edges or the tangency results.
  ///
  /// Answers 1 before `ComputeNoeud` or when an edge cannot be rebuilt, 2 without factory, or the
  /// status of `VKMBvqTools_AdjustNode::ComputeMedianPlaneAuNoeud`.
  int AjustementAuxNoeudsNouvelleVersion();

  /// The tangent planes of the last node adjustment.
  void GetComputeMathPlane(std::vector<VKMMathPlane>& planes) const;

  /// Makes ends tangent that continue each other within the angular tolerance; edges with a CN code
  /// or a support face stay. `edges` receives the result for each edge, null where it failed. **It
  /// is empty when the tolerance is unset** or there is no factory.
  ///
  /// The second version spreads each change over the half of the edge near its end. Both **refuse
  /// a result that lies farther than the G0 tolerance from the curve that the edge was drawn as**
  /// (its reference edge, else its input edge; measured at 33 points): that edge keeps its place,
  /// its entry is null, and its kink stays.
  void AdaptCurvesTangency(VKMListPtrVKMEdge& edges);

  /// For each edge from 1, the curve that it was drawn as, or null for its input edge. A caller
  /// that loads edges that earlier stages moved gives the drawn curves here, so that the moves of
  /// all stages together stay within the G0 tolerance. The engine does not own them.
  void SetReferenceEdges(const VKMListPtrVKMEdge& edges);

  /// The same, and later node adjustments start from the result.
  void ComputeCurveTangency(VKMListPtrVKMEdge& edges);

  /// Merges the two edges of each node that has no others, when they are tangent within the angular
  /// tolerance, or 5 degrees if that is more, unless the merged edge would close on itself within
  /// the G0 tolerance: a loop of two edges keeps both. Nodes and loops are not updated. Answers 1
  /// before `ComputeNoeud`, and without factory or configuration.
  int TopologySimplification();

  /// The largest angle, in degrees, between the edges that the last simplification merged into
  /// `edge`; 0 for any other edge, and where no kink exceeds half a degree. After the tangency
  /// stage a merge needs ends tangent within half a degree, so a kink that the stage could not
  /// smooth stays a node; without it, kinks up to the merge angle are merged as they are, and this
  /// says how large they were.
  double GetMergedKink(const VKMEdge* edge) const;

  /// One entry for each edge. Of the edges merged into one, the last with a CN code, else the
  /// first, holds that edge, its face and its own number as code. The others hold nulls, and codes
  /// that lead to it in one or more steps. `groups[k - 1]` lists the edges merged with k, itself
  /// included.
  void GetTopologySimplificationResult(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                                       VKMRawCollint& codes,
                                       std::vector<std::vector<int>>& groups) const;

  // Continuity. The type is 3 where the surfaces on both sides of an edge are to meet tangentially,
  // else 1. A status of 1, with type 1, means that it cannot be told.

  /// Judges an edge by its face if it has one, else by the edges around its ends. Only the first
  /// version's chain method gives a `direction`: that of the neighbouring edges across this one.
  int ComputeLoopsContinuity(int edge, int& type, VKMMathVector& direction) const;

  /// Compares the normals of the edge's face with those of its nodes. `direction` is not written.
  int ComputeEdgeFaceContinuity(int edge, int& type, VKMMathVector& direction) const;

  /// The cross product of the unit tangents of a loop's two edges at a node; zero when they are
  /// aligned. 1 when there are not exactly two, or `edge`, which serves nothing else, is 0.
  int ComputeNormalAtLoopNode(int edge, int loop, int node, VKMMathVector& normal) const;

  /// Judges every edge for `GetConstraintsEdges`. Answers 1 when some could not be told.
  int UpdateCNConstraint();

  /// For each edge, as of the last update, its current edge and 1 for a crease or 0 for a smooth
  /// one; null and -1 for an edge on no node. Answers 0.
  int GetConstraintsEdges(VKMListPtrVKMEdge& edges, VKMRawCollint& codes) const;

  /// The edges of a node by smooth sector, each from one crease to the next, both included, as of
  /// the last update. One group of all edges where there are no sectors to tell.
  void GetMedianPlanes(int node, std::vector<std::vector<int>>& groups) const;

protected:
  /// A tolerance that is not positive stands for 0.2.
  VKMBvqNetworkEngine(VKMGeoFactory* factory, double toleranceG0);

  const std::unique_ptr<vkm::network::Network> _network;
};
