#pragma once

#include "VKMBvqNetworkEngine.h"
#include "platform/base/VKMString.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMMathLists.h"

/// The first version of the network engine. It can also adjust node by node, load a finished
/// network, and keep the books while the loops are filled with faces.
class VKM_EXPORT VKMBvqBaseNetworkAlgo : public VKMBvqNetworkEngine {
public:
  /// Ends within `toleranceG0` are one node; a value that is not positive stands for 0.2.
  VKMBvqBaseNetworkAlgo(VKMGeoFactory* factory, double toleranceG0);

  /// Continuity is judged along chains of edges with 0, the default, and else by corner normals.
  void SetConstraintsMethod(unsigned char method);
  /// For `VKMBvqTools_AdjustNode::SetGlobalDistorsionMethod`; 0 by default.
  void SetDeformationMethod(int method);
  /// Whether a change at an end spreads over the whole edge, as it does by default.
  void SetGlobalDeformation(bool isGlobal);
  /// Stored only.
  void SetPropagationTangence(bool propagates);
  /// Whether `GetInfoLoopToFill` makes ribbons; off by default.
  void SetUseRibbon(bool usesRibbon);

  /// The smallest distance above the G0 tolerance that `ComputeNoeud` met from an end to the end
  /// end of a later edge, and the place of the former; 1e30 when there was none.
  void GetDistanceMin(double& gap, VKMMathPoint& position) const;

  /// Finds loops as short cycles, for a network that lies on no mesh. It is a heuristic: it may
  /// leave sides of edges without a loop, and **a bridge may be a loop of one edge**. Answers 1
  /// before `ComputeNoeud`, and 2 without normals.
  int ComputeLoopsNewAlgo();

  // Adjustment node by node.

  /// Adjusts every node, and answers the last status that is not 0. Answers 1 before
  /// `ComputeNoeud`, and 2 without factory or for a platform error; 4 (see below) when some node
  /// was left as it was because its adjustment would have moved it too far.
  int AjustementAuxNoeuds();

  /// Answers 2 for a bad node, 3 without factory, and -1 for fewer than two edges. **A failed
  /// adjustment answers 0** and leaves the edges as they were.
  ///
  /// An adjustment that would move the node farther than the G0 tolerance, or an edge of it
  /// farther than that from the input edge it comes from (measured at 33 points; edges taken from
  /// filled loops are not), as when an end would be dragged along another edge or when adjustments
  /// repeated for neighbouring loops would add up, is not made: the node and its edges stay, the
  /// node is appended to the error nodes (`GetErrInfos`), and the answer is 4.
  int AjustementPourUnNoeud(int node);

  /// Adjusts the nodes of a loop. Answers 1 for a bad loop, 2 for one without edges, and 3 when
  /// some node of it was left as it was because its adjustment would move it too far (see above);
  /// the other nodes are adjusted all the same.
  int AjustementPourUneMaille(int loop);

  /// The largest gap between the nearest ends of two edges of a node; -1e30 without such a pair.
  double VerifAjustementNoeud(int node) const;

  /// The result of the last `ComputeCurveTangency`.
  void GetDebugEdgesContinuity(VKMListPtrVKMEdge& edges) const;
  /// The tangents that adjustment node by node has aimed at.
  void GetDebugTangentes(VKMListValVKMMathPoint& points, VKMListValVKMMathVector& vectors) const;

  // Loop filling.

  /// Loads a whole network into an empty engine, and forgets the mesh.
  ///
  /// Loop k holds the positions `loopStarts[k]` to `loopEnds[k]` of `loopEdges` and `loopSides`; a
  /// side is 1 from the start end to the end end, and -1 the other way. `ringLinks` gives for each
  /// end the next of its node, or -1 after the last. **Both arrays are read from index 1.**
  ///
  /// Answers 1 when the engine has edges, 2 when none is accepted, 4 for a missing array, 5 when
  /// the links do not give `nodeCount` nodes, 6 and 7 for a wrong number of normals or SN flags,
  /// and 11 when two loops claim one side of an edge.
  int SetCurveNetwork(const VKMListPtrVKMEdge& edges, const VKMListPtrVKMFace& faces,
                      const VKMRawCollint& snFlags, const VKMRawCollint& cnCodes,
                      const VKMRawCollint& loopStarts, const VKMRawCollint& loopEnds,
                      const VKMRawCollint& loopEdges, const VKMRawCollint& loopSides,
                      const int* ringLinks, int nodeCount, const int* nodeFirstEnds,
                      const VKMRawColldouble& nodeNormals);

  /// Adjusts the nodes of a loop, and gives for each of its edges in chain order the edge, its
  /// face, its ribbon, its SN flag and its number. A ribbon is a curve of mesh normals, with the
  /// parameters of the edge; it stays the engine's. Answers 1 for a bad loop, 2 for one without
  /// edges, and 3 for a missing edge.
  ///
  /// **No node moves farther than the G0 tolerance, and no edge farther than that from its input
  /// edge**: a node whose adjustment would do so keeps its edges as they are and is appended to
  /// the error nodes of `GetErrInfos`, which the caller may read after each call.
  int GetInfoLoopToFill(int loop, VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                        VKMListPtrVKMCurve& ribbons, VKMRawCollint& flags,
                        VKMRawCollint& edgeNumbers);

  /// Records the face that fills a loop, and replaces the given edges by its boundary edges.
  /// Answers 1 for a bad loop or edge, 2 for a null face, 100 when the loop is filled already, and
  /// 110 for an edge that has two replacements already.
  int SetLoopFilled(int loop, const VKMRawCollint& edgeNumbers, VKMFace* face);

  /// Undoes that, and the adjustment of the loop's edges. Answers 1 for a bad loop, 2 for one
  /// without edges, 3 without factory, 100 when it is not filled, and 110 for an edge that was not
  /// replaced for it.
  int SetEmptyLoop(int loop);

  /// The nodes along the loops, with labels such as "(2) -3+8" that name their ends. Answers 0.
  int GetAllVertices(VKMListValVKMMathPoint& points, VKMListValVKMUnicodeString& labels) const;

  /// The **nodes** on the free border of the network, in increasing order. Answers 0, with no node
  /// for a closed network, or 1 with no node when the border cannot be told: node normals not
  /// computed, a node without a normal, normals that no one sense of the surface joins, a node
  /// whose normal tells no surface, a face whose turn lies too near half a turn (below), or free
  /// nodes that do not form chains (a line says so through the message service).
  ///
  /// The border is read from the network alone, whatever its pose, scale or numbering: the edges
  /// bound faces on the surface that the node normals describe (each node's ends in their order
  /// about its normal). A face turns, at its corners and along its edges, by a full turn less the
  /// curvature it encloses, and the outline of an open patch by the patch's curvature less a full
  /// turn. A face that turns by at most three eighths of a turn is free border, by at least five
  /// eighths a face; in between the answer is 1. A normal found from a node's edges alone, with no
  /// scan under the node (`SetPolygon`), tells no surface where they leave the node more than 30
  /// degrees out of the plane across it: at a crease, or as straight chords across a curved
  /// surface. The edges of an open tube are then those of a closed can, and those of a box bound
  /// it with or without any face; with the scan, the normals are its own. Normals given with a
  /// loaded network are taken as they are. **Known limits**, where the same edges bound another
  /// surface just as well:
  /// - an open patch that holds more than 13/16 of a sphere's curvature reads as closed, and one
  ///   face that holds more than 5/16 (a hemispherical dome left whole) reads as border;
  /// - nodes of an inner hole are no border: a hole turns like a face.
  ///
  /// With CURVE_NETWORK_FILTER_MODE 2 in the environment, the free nodes are those of at most three
  /// edges instead.
  int GetFreeEdges(VKMRawCollint& nodes) const;
};
