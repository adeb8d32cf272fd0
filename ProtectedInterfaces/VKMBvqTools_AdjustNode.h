#pragma once

#include <optional>
#include <vector>

#include "platform/base/VKMRef.h"
#include "platform/math/VKMMathLists.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/topology/TopologyLists.h"

class VKMCrvLimits;
class VKMCurve;
class VKMGeoFactory;

namespace vkm::adjust {
struct EndTarget;
}

/// Deforms the edges that meet at a node of a curve network, so that they end in one point and
/// those that nearly continue each other are tangent.
///
/// An end of an edge is named by its side: -1 at the lower parameter of the curve and +1 at the
/// higher, **whatever the edge's orientation**. Tangents are the curve's first derivatives, length
/// included. Input edges never change. A result is the input itself or a new edge, which runs with
/// its curve and belongs to the caller.
///
/// An edge of constraint code 0 or less is free. The codes 1 to 3 make it a reference for the node:
/// those of the highest code rule, and lower ones yield. Above 3 it only stays as it is.
class VKM_EXPORT VKMBvqTools_AdjustNode {
public:
  static constexpr int kLowSide = -1;
  static constexpr int kHighSide = 1;

  /// The code of an edge that `ConstraintTangences` pairs with no other.
  static constexpr int kInactiveCode = -23;

  /// Statuses.
  static constexpr int kDone = 0;
  static constexpr int kNoLists = -1;
  static constexpr int kTooFewEdges = 10;
  static constexpr int kUnequalLists = 11;
  static constexpr int kEndsApart = 13;  ///< Constrained ends do not meet: see `GetErrInfos`.
  static constexpr int kNoSides = 20;
  static constexpr int kDeformationFailed = 30;
  static constexpr int kBadSampling = 40;
  static constexpr int kNoDistortion = 60;
  static constexpr int kMissingGeometry = 99;

  explicit VKMBvqTools_AdjustNode(VKMGeoFactory* factory);
  VKMBvqTools_AdjustNode(const VKMBvqTools_AdjustNode&) = default;
  VKMBvqTools_AdjustNode& operator=(const VKMBvqTools_AdjustNode&) = default;
  virtual ~VKMBvqTools_AdjustNode();

  /// The distance within which `ConstraintTangences` takes ends to meet; **1e6 at first**. A global
  /// deformation that strays by over three times as much gives way to smoothing.
  void SetToleranceG0(double tolerance) { _toleranceG0 = tolerance; }

  /// The distance within which constrained ends must meet; the resolution at first.
  void SetToleranceG0Confusion(double tolerance) { _confusion = tolerance; }

  /// The largest kink that a run removes; 5 at first. With 0 it removes none, and with a negative
  /// value deformations impose no tangent.
  void SetAngleG1Max(double degrees) { _angleG1 = degrees; }

  /// Spreads a change over the whole edge, or, as at first, over the half near the end.
  void SetGlobalDistorsion() { _isGlobal = true; }
  void SetLocalDistorsion() { _isGlobal = false; }

  /// A mode of `VKMCldEdgeFaceServices::GlobalModification`; 0 at first.
  void SetGlobalDistorsionMethod(int method) { _globalMethod = method; }

  /// The steepest tangent that `TargetFixedEdge` lays into the face; 15 at first.
  void SetMaxAngleCurveFace(double degrees) { _angleCurveFace = degrees * VKMDegreeToRadian; }

  /// From now on every distortion is reported as 0.
  void NoComputeDeformationMaxi() { _measuresDistortion = false; }

  /// Gives a node: at least two edges, each with a face or null, a constraint code, and 1 if its
  /// tangent takes no part in the node's plane. Unless there is one side for each, the sides are
  /// found from the geometry. An edge on a general curve of a surface gets the code 3. Answers 1
  /// when the node is ready; after 0 there is no node.
  unsigned char SetLists(const VKMListPtrVKMEdge& edges, const VKMListPtrVKMCell& faces,
                         VKMRawCollint constraints, VKMRawCollint planeExclusions,
                         VKMRawCollint sides);

  /// Brings the ends onto the node's point, then makes nearly parallel tangents parallel. A move
  /// below 0.01 is always global. While the environment has CLD_NO_TEST_SMALL_DEF, no edge changes.
  int RunAdjustNode();
  int RunAdjustNode(VKMListPtrVKMEdge& results, VKMMathPoint& point, VKMMathVector& normal,
                    double& distortion, int& distortionIndex);

  /// The node's point and its unit normal, zero where there is no plane. No edge is deformed.
  /// Answers one of the statuses above; after a failure both are zero.
  int ComputeMedianPlaneAuNoeud(VKMMathPoint& point, VKMMathVector& normal);

  /// These leave their arguments alone until a run has succeeded. The index is that of the edge
  /// that moved most, from 1; it is **signed by the side** when the G1 angle is not positive.
  void GetAdjustResult(VKMListPtrVKMEdge& results) const;
  void GetAdjustResult(VKMMathPoint& point, VKMMathVector& normal) const;
  void GetAdjustResult(double& distortion, int& distortionIndex) const;

  /// The end points and tangents of every global or two-ended deformation so far.
  void GetTangentes(VKMListValVKMMathPoint& points, VKMListValVKMMathVector& vectors) const;

  /// Hands over, and forgets, the places and the edges behind a status of 13 or 99.
  void GetErrInfos(VKMListValVKMMathPoint& points, VKMListPtrVKMEdge& edges);

  /// For each edge, 1 if it is brought onto the node. Answers 1.
  unsigned char GetEdgesAllowToDeformed(VKMRawCollint& flags) const;

  /// The point, tangent and curvature vector at one end. Where the first derivative vanishes the
  /// tangent is the second. A missing edge or curve gives the origin and leaves the vectors.
  /// Answers 1.
  unsigned char GetMathsExtremite(VKMEdge* edge, int side, VKMMathPoint& point,
                                  VKMMathVector& tangent, VKMMathVector& curvature) const;

  /// Writes **`count` + 1 points** of three coordinates, from one end inwards over a parameter
  /// length of one resolution.
  int DiscretiseEdge(VKMEdge* edge, int side, float unused, int count, double* points) const;

  /// Makes the tangents of one node's edges parallel where they are so within the angle, by the
  /// codes of `SetLists`; an edge that has none is free. Only the length of `flags` counts.
  /// `results` comes with a slot for each edge, and only those of turned edges are written.
  int SetTangence(const VKMListPtrVKMEdge& edges, const VKMRawCollint& flags, const double& degrees,
                  VKMListPtrVKMEdge& results);

  /// Finds the ends that meet and continue each other within the angle, each in at most one pair,
  /// and makes them tangent. A free end follows a constrained one, and two free ones meet half-way.
  ///
  /// `results` comes with a slot for each edge. It receives the edge itself when its code is not 0,
  /// else a rebuilt one, or null if that fails. **Which end turns is decided by the codes that the
  /// adjuster holds**, which `constraints` replaces only when they are too few.
  int ConstraintTangences(const VKMListPtrVKMEdge& edges, const VKMRawCollint& constraints,
                          const double& degrees, VKMListPtrVKMEdge& results);

  /// The edge itself when `keep` is set. Otherwise a new one through the two points, with each
  /// tangent that is flagged and else the old one. The start is side -1. The curvatures and the
  /// reserved values are not used. Answers 1 when there is a result.
  unsigned char ModifyTangente(VKMEdge* edge, int keep, int hasStartTangent, int startReserved,
                               const VKMMathPoint& start, const VKMMathVector& startTangent,
                               const VKMMathVector& startCurvature, int hasEndTangent,
                               int endReserved, const VKMMathPoint& end,
                               const VKMMathVector& endTangent, const VKMMathVector& endCurvature,
                               VKMEdge*& result);

  /// A copy of the free edge whose nearest end lies on that of the fixed edge. Its tangent takes
  /// the fixed edge's line when within `collinearDegrees` of it, else is laid into the surface when
  /// it nearly lies there. With `otherEnds` 1, edges that already meet are joined at their other
  /// ends. Null on failure, and unless the fixed edge, and only it, is a curve on a surface.
  VKMEdge* TargetFixedEdge(VKMEdge* fixedEdge, VKMEdge* freeEdge, double collinearDegrees,
                           unsigned char otherEnds);

private:
  using EndTarget = vkm::adjust::EndTarget;

  // Ends and sides.
  VKMMathPoint GetPointExtremite(const VKMEdge* edge, int side) const;
  VKMMathVector GetTangenteExtremite(const VKMEdge* edge, int side) const;
  VKMMathPoint NodeEndOf(int edge) const;
  VKMMathVector NodeTangentOf(int edge) const;
  VKMMathPoint ComputeNodeTempo(const VKMListPtrVKMEdge& edges) const;
  bool ComputeOrientation(const VKMListPtrVKMEdge& edges, VKMRawCollint& sides) const;

  // The node's point and normal.
  int SpecifyObjectives();
  int SpecifyObjectivesDis();
  int SpecifyObjectivesSurf();
  std::vector<int> SelectReferences();
  int FollowReferences(const std::vector<int>& references);
  VKMMathVector NormalAround(int reference, const std::vector<int>& deformables);
  VKMMathVector ComputeNormalMedianPlane();
  bool CheckEndAtNode(int edge, int ruler);

  // Deformations. Each answers a new edge, or null.
  int TotalModification();
  VKMEdge* ModifyEdge(VKMEdge& edge, int side, const VKMMathPoint& point,
                      const std::optional<VKMMathVector>& tangent, double& distortion);
  VKMEdge* ModifyEdge(const VKMEdge& edge, const EndTarget& start, const EndTarget& end);
  VKMEdge* ModifyTangente(VKMEdge& edge, int side, const VKMMathVector& tangent);
  VKMEdge* LimitedModification(VKMCurve& curve, int side, const VKMCrvLimits& limits,
                               double tolerance, const EndTarget& target, double& distortion) const;
  VKMEdge* GlobalModification(VKMCurve& curve, const VKMCrvLimits& limits, EndTarget start,
                              EndTarget end, double& distortion) const;
  EndTarget Imposed(const EndTarget& target) const;
  void RecordTangents(const EndTarget& start, const EndTarget& end);
  double GetMaxDistance(const VKMEdge* first, const VKMEdge* second) const;
  double GetMaxDistortion(const VKMListPtrVKMEdge& inputs, const VKMListPtrVKMEdge& results,
                          int& index) const;

  VKMGeoFactory* _factory;
  VKMRef<VKMSoftwareConfiguration> _configuration;

  VKMListPtrVKMEdge _edges;
  VKMListPtrVKMCell _faces;
  VKMRawCollint _sides;
  VKMRawCollint _planeExclusions;
  VKMRawCollint _constraints;
  VKMRawCollint _deformable;
  bool _hasLists = false;

  VKMListPtrVKMEdge _results;
  VKMMathPoint _nodePoint;
  VKMMathVector _nodeNormal;
  double _distortion = 0;
  int _distortionIndex = 0;
  bool _hasResult = false;

  bool _measuresDistortion = true;
  bool _isGlobal = false;
  int _globalMethod = 0;
  double _angleG1 = 5.0;
  double _toleranceG0 = 1e6;
  double _angleCurveFace = 0.2617993875;  // radians
  double _confusion;

  VKMListValVKMMathPoint _tangentPoints;
  VKMListValVKMMathVector _tangentVectors;
  VKMListValVKMMathPoint _errorPoints;
  VKMListPtrVKMEdge _errorEdges;
};
