#pragma once

#include "platform/base/VKMRef.h"
#include "platform/base/VKMStatus.h"
#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathLists.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/topology/TopologyLists.h"

class VKMFrFNurbsMultiForm;
class VKMMathBox;
class VKMTopData;

/// Builds, edits and measures edges, their curves and their faces.
///
/// What is created belongs to the factory and to the caller; the toolbox keeps nothing between
/// calls. An operation that answers an object answers null for a null input or when nothing can be
/// made. Unless it says otherwise, one that answers a status gives 0 when done, 1 for a missing
/// input or curve, and 2 when the platform fails. Angles are in degrees.
class VKM_EXPORT VKMCldEdgeFaceServices {
public:
  /// Holds a reference on the configuration, as each copy does. Null stands for a default one.
  explicit VKMCldEdgeFaceServices(VKMSoftwareConfiguration* configuration = nullptr);
  VKMCldEdgeFaceServices(const VKMCldEdgeFaceServices&) = default;
  VKMCldEdgeFaceServices& operator=(const VKMCldEdgeFaceServices&) = default;
  virtual ~VKMCldEdgeFaceServices();

  // Elementary building and queries.

  /// A body of one wire, or of one shell, that holds the very cell given.
  static VKMBody* BodyEdge(VKMGeoFactory* factory, VKMEdge* edge);
  static VKMBody* BodyFace(VKMGeoFactory* factory, VKMFace* face);

  /// An edge that runs with the curve, over its own limits or finite given ones, between two new
  /// vertices. It is added to no domain. An edge curve serves as it is; any other gets a new one.
  VKMEdge* BuildEdge(VKMGeoFactory* factory, VKMBody* body, VKMCurve* curve) const;
  VKMEdge* BuildEdge(VKMGeoFactory* factory, VKMBody* body, VKMCurve* curve,
                     const VKMCrvLimits* limits) const;

  /// The first curve of the edge's edge curve. `orientation` receives that of the edge on it.
  VKMCurve* ExtractCurve(const VKMEdge* edge, short* orientation = nullptr) const;

  /// Appends the edges of the face's first loop, and answers how many.
  int ExtractEdgeFace(const VKMFace* face, VKMListPtrVKMEdge& edges) const;

  /// The answers of the two queries below. The outputs are set for the negative ones, else null.
  static constexpr int kGeneralPCurve = -2;
  static constexpr int kLineOrCircleOnPlane = -1;
  static constexpr int kSpaceCurve = 0;
  static constexpr int kNoCurve = 1;

  /// A curve, or an edge's first curve, as a curve on a surface.
  static int GetPCurveAndSurfaceOnCurve(VKMCurve* curve, VKMPCurve*& pcurve, VKMSurface*& surface);
  static int GetPCurveAndSurfaceOnEdge(const VKMEdge* edge, VKMPCurve*& pcurve,
                                       VKMSurface*& surface);

  /// The squared distance from a point to a segment; each array holds three coordinates. The foot
  /// lies on the whole line, at `parameter`: 0 at the start and 1 at the end. **Without `clamp`, a
  /// foot outside the segment answers 0.**
  double Dist2_Point_Segment(const double* point, const double* start, const double* end,
                             double* foot, double& parameter, bool clamp) const;
  double Dist2_Point_Segment(const double* point, const double* start, const double* end,
                             bool clamp) const;

  /// The squared distance between two points of three coordinates, in their own precision.
  double Dist_Carre_3D_d(const double* first, const double* second) const;
  float Dist_Carre_3D_f(const float* first, const float* second) const;

  // Re-limitation. A general curve on a surface gives null.

  /// The part of a curve within limits, with the same parameters, as a multiform that the caller
  /// deletes. Lines and NURBS are exact; others are within a tenth of the resolution.
  VKMFrFNurbsMultiForm* MultiForm_ReLimitation(VKMGeoFactory* factory, const VKMCurve* curve,
                                               const VKMCrvLimits* limits) const;

  /// The same as a new curve. Knot spans whose ends lie within 0.001 of each other are removed,
  /// provided that the shape holds within that distance.
  VKMNurbsCurve* Curve_ReLimitation(VKMGeoFactory* factory, const VKMCurve* curve,
                                    const VKMCrvLimits* limits) const;

  /// An edge on that new curve, bounded by the given parameter values.
  VKMEdge* Edge_ReLimitation(VKMGeoFactory* factory, VKMBody* body, const VKMCurve* curve,
                             const VKMCrvLimits* limits) const;

  // Queries on bodies.

  /// Replace the list by the cells that the body's domains hold directly, each once: the edges of
  /// its wires, the faces of its shells. Edges that run the same way along the same edge curve
  /// between the same vertices count as one.
  static void GetEdgesFromBody(const VKMBody* body, VKMListPtrVKMEdge& edges);
  static void GetFacesFromBody(const VKMBody* body, VKMListPtrVKMFace& faces);

  /// The first face whose outer loop has the edge with the middle nearest to that of `edge`.
  static VKMFace* GetCloserFaceFromEdge(const VKMBody* body, const VKMEdge* edge);

  /// The parameter of the control point `rank`, from 1, on the NURBS fit of the body's first edge
  /// whose fit has that many. E_FAIL, with `parameter` untouched, when there is none or an edge
  /// without a curve comes first.
  static HRESULT GetParamFromZq3DCurve(int rank, const VKMBody* body,
                                       VKMSoftwareConfiguration* configuration,
                                       VKMGeoFactory_var factory, double& parameter);

  /// 0 when the journal of `data` accounts for `body`, else 1. It writes its progress to
  /// `VKMHWBOutput`, and when verbose the checker's report too.
  static int CheckJournal(VKMGeoFactory* factory, const VKMTopData* data, const VKMBody* body,
                          const VKMListPtrVKMBody& inputs, bool verbose);

  // Chains and crossings.

  /// Chains edges greedily by nearest free end, and answers the largest gap.
  ///
  /// `order` receives the edges' positions, negative for one taken from its end vertex to its
  /// start. An end within `tolerance` is taken at once. A missing edge lies at the origin.
  /// - `imposed` 1: edge 1 comes first, reversed on request, and the closing gap counts.
  /// - Otherwise the best first edge is sought, in cubic time, and the closing gap does not count.
  ///   With 0 the chain is then rotated to open at its largest gap.
  ///
  /// No edge answers -1e30 and leaves the order. One edge **appends** 1 to it, and answers the
  /// distance between its ends.
  double ChainageBonOrdre(const VKMListPtrVKMEdge& edges, unsigned char imposed,
                          VKMRawCollint& order, int reversedFirst, double tolerance) const;

  /// The largest gap of the greedy chain from the edge |seed|; `worst` is the signed rank of the
  /// edge reached across it. **The arrays are read from 1 to `count`, and a positive seed walks its
  /// edge reversed.** Fewer than two edges, or a seed out of range, answer 1e30 and rank 0.
  double LePlusGrosTrou(int count, const VKMMathPoint* starts, const VKMMathPoint* ends, int seed,
                        int& worst) const;

  /// Whether two segments cross, at 5 degrees or more, in the plane of their directions. With a
  /// positive tolerance their boxes must also come within twice that. The fractions are distances
  /// from each start over the length, so never negative, although a crossing up to 0.1 beyond an
  /// end is accepted; a segment shorter than 0.0005 gives fraction 0. **With a tolerance other than
  /// 0, those two lengths are in the unit of its size** (0.1 and 0.0005 times its absolute value),
  /// so that the answer does not change when the segments and the tolerance are scaled alike.
  bool IntersectionDansLe2D(const VKMMathPoint& start1, const VKMMathPoint& end1,
                            const VKMMathPoint& start2, const VKMMathPoint& end2, double tolerance,
                            double& fraction1, double& fraction2) const;

  // Sampling. An edge is sampled along its curve in equal parameter intervals: length / `step` of
  // them but at most 250, 10 for a step above the length, and 50 for one that is not positive.
  // Points and vectors are appended as three coordinates each. `maximumIndex` is the position in
  // `points` of the x of the first sample that has the maximum, or 0 when that is 0. Output
  // pointers may be null.

  /// 1, with the place, when the tangent turns by over 90 degrees within a hundredth of the edge.
  /// 0 otherwise, and for an edge that is null or has no curve.
  int CheckEdge(const VKMEdge* edge, VKMMathPoint& fold) const;

  /// The vectors have the curvature as their length and point **away from** the centre. A platform
  /// error answers 0 with the samples made so far. `reserved` and `reference` are not used.
  int CourbureOnEdge(const VKMEdge* edge, double step, VKMRawColldouble& points,
                     VKMRawColldouble& vectors, double* reserved, double* maximum,
                     int* maximumIndex) const;
  int CourbureOnEdge(const VKMEdge* edge, const VKMMathPoint& reference, double step,
                     VKMRawColldouble& points, VKMRawColldouble& vectors, double* reserved,
                     double* maximum, int* maximumIndex) const;

  /// The vectors from the samples of `edge`, whose length is given too, to their nearest points on
  /// `reference`.
  int DeviationEdgeEdge(VKMGeoFactory* factory, const VKMEdge* edge, const VKMEdge* reference,
                        double step, VKMRawColldouble& points, VKMRawColldouble& vectors,
                        double* length, double* maximum, int* maximumIndex) const;

  /// The same to a mesh. A side is 1 where the vector runs with the mesh's normal, else -1. A mesh
  /// that gives no location answers 2.
  int DeviationEdgePolygone(const VKMEdge* edge, VKMCldPolygon* mesh, double step,
                            VKMRawColldouble& points, VKMRawColldouble& vectors,
                            VKMRawCollint& sides, double* length, double* maximum,
                            int* maximumIndex) const;

  /// Orthogonal deviations by `VKMCldTopDistAnalysisOper`, to which `step` is handed. The longest
  /// vector of each measured source is appended to `maxPoints` and `maxValues`. **Success answers
  /// 1, like a missing input**: judge by the outputs. The working bodies stay in the factory.
  int DeviationEdgesEdges(VKMGeoFactory* factory, const VKMListPtrVKMEdge& targets,
                          const VKMListPtrVKMEdge& sources, double step, VKMRawColldouble& points,
                          VKMRawColldouble& vectors, double& maximum,
                          VKMListValVKMMathPoint& maxPoints, VKMRawColldouble& maxValues) const;
  int DeviationEdgesPolygone(VKMGeoFactory* factory, const VKMListPtrVKMEdge& sources,
                             VKMCldBody* target, double step, VKMRawColldouble& points,
                             VKMRawColldouble& vectors, double& maximum,
                             VKMListValVKMMathPoint& maxPoints, VKMRawColldouble& maxValues) const;

  /// A polyline of at least `minPoints` points, in 5 to 200, with its length and its box grown by
  /// the tolerance. Each chord is within the tolerance of the curve at its middle parameter, which
  /// bounds nothing across an inflection.
  ///
  /// Free both arrays with `delete[]`. **Those that come in are deleted**, so a first call passes
  /// null pointers. An invalid input, or a tolerance so fine that it needs over a million points,
  /// leaves the outputs empty and the box untouched.
  void DiscretiseCurveChordalError(const VKMCurve* curve, const VKMCrvLimits* limits,
                                   double tolerance, int& count, VKMMathPoint*& points,
                                   VKMCrvParam*& parameters, VKMMathBox& box, double& length,
                                   int minPoints) const;

  // Junctions. An edge without the curve that an operation needs is a fatal error.

  /// The nearest pair of ends: 1 start-start, 2 start-end, 3 end-start, 4 end-end; the last on a
  /// tie. A null edge is a fatal error.
  ///
  /// `distance`, `angle1` and the points belong to that pair, `otherDistance` and `angle2` to the
  /// two other ends. The angles are between the curves' derivatives, **whatever the edges'
  /// orientations**. `side1` is 1 at the first edge's end, and `side2` is 1 at the second edge's
  /// **start**; otherwise they are -1.
  int GetDistanceAngleBout2Edges(const VKMEdge* edge1, const VKMEdge* edge2, double& distance,
                                 double& otherDistance, double& angle1, double& angle2, int& side1,
                                 int& side2, VKMMathPoint& point1, VKMMathPoint& point2) const;

  /// The gap and the discontinuity, from 0 to 90, at the nearest pair of ends.
  ///
  /// Each side gives its face's normal, else the point of its normal edge at the same parameter
  /// taken as a normal, else its tangent. `kind` is 0 for two normals, 1 for normal and tangent, 2
  /// for tangent and normal, and 3 for two tangents. Like vectors give the acute angle between
  /// them, unlike ones their departure from 90 degrees.
  int GetDiscontinuiteExtremite(const VKMEdge* edge1, const VKMFace* face1,
                                const VKMEdge* normalEdge1, const VKMEdge* edge2,
                                const VKMFace* face2, const VKMEdge* normalEdge2, double& distance,
                                double& angle, int& kind) const;

  /// The unit normal, oriented by the face, at a parameter of the edge's curve on that face, or
  /// else of its first curve if that lies on a surface. With neither it answers 2.
  int GetNormalOnEdgeFace(const VKMEdge* edge, const VKMCrvParam& parameter, const VKMFace* face,
                          VKMMathVector& normal) const;

  /// The same at the end of the edge nearest to `point`; its end vertex on a tie.
  int GetNormalOnEdgeFaceExtremity(const VKMEdge* edge, const VKMFace* face,
                                   const VKMMathPoint& point, VKMMathVector& normal) const;

  // Curves under end constraints. Derivatives are full vectors, length included.

  /// One arc of degree 5. The second derivatives count only when both are given.
  VKMNurbsCurve* Curve_By_Two_Points(VKMGeoFactory* factory, const VKMMathPoint* start,
                                     const VKMMathVector* startTangent,
                                     const VKMMathVector* startSecond, const VKMMathPoint* end,
                                     const VKMMathVector* endTangent,
                                     const VKMMathVector* endSecond) const;

  /// The modes of `GlobalModification`. Any other value acts as `kAdaptEnds`.
  static constexpr int kAdaptEnds = 0;
  static constexpr int kAdaptThroughKnots = 1;
  static constexpr int kSmooth = 2;

  /// A copy of a curve within limits that meets new end constraints; null leaves one out. **A
  /// general curve on a surface is itself the answer, unmoved.** `tolerance` is not used.
  /// - `kAdaptEnds` spreads the change over the curve, and `kAdaptThroughKnots` also keeps the
  ///   points of the inner knots. Both keep the parameters and need at least one constraint.
  ///   `deviation` is the largest displacement if it is asked for, else 0.
  /// - `kSmooth` smooths 100 samples, with new parameters. It ignores second derivatives, and
  ///   imposes a tangent only with its point, **normalising the caller's vector**.
  VKMCurve* GlobalModification(VKMGeoFactory* factory, VKMCurve* curve, const VKMCrvLimits* limits,
                               const VKMMathPoint* start, VKMMathVector* startTangent,
                               const VKMMathVector* startSecond, const VKMMathPoint* end,
                               VKMMathVector* endTangent, const VKMMathVector* endSecond,
                               double& deviation, bool measuresDeviation, int mode,
                               double tolerance) const;

  /// The same as an edge. An adaptation whose deviation exceeds three times a positive tolerance
  /// gives way to smoothing. Smoothing takes any curve and writes no deviation, and its edge lies
  /// in a wire body of its own, not in `body`.
  VKMEdge* GlobalModification(VKMGeoFactory* factory, VKMBody* body, VKMCurve* curve,
                              const VKMCrvLimits* limits, const VKMMathPoint* start,
                              VKMMathVector* startTangent, const VKMMathVector* startSecond,
                              const VKMMathPoint* end, VKMMathVector* endTangent,
                              const VKMMathVector* endSecond, double& deviation,
                              bool measuresDeviation, int mode, double tolerance) const;

  // Projection on meshes.

  /// The nearest point of the mesh, and the normal there interpolated from the vertex normals.
  /// Answers -1, with a zero normal, when the mesh gives no location.
  int NormalePointOnPolygone(VKMCldPolygon* mesh, const VKMMathPoint& point,
                             VKMMathPoint& projected, VKMMathVector& normal) const;

  /// The nearest point alone. Answers -1, with the origin, when the mesh gives no location.
  int ProjPointOnPolygone(VKMCldPolygon* mesh, const VKMMathPoint& point,
                          VKMMathPoint& projected) const;

  /// The same point and normal through the mesh's shared `VKMCldProjectionOper`; false also for a
  /// point that overhangs the border. **Each call loads the mesh anew** unless that operator is
  /// held: for many points, put `GetOperator` and `ReleaseOperator` around the loop.
  bool NormalPointOnMesh(VKMCldPolygon* mesh, const VKMMathPoint& point, VKMMathPoint& projected,
                         VKMMathVector& normal) const;

  /// Smooths the nearest points of the mesh to samples of the edge into a new curve, or into an
  /// edge on it, which runs with the old curve. **The samples follow the edge's curve, not the
  /// mesh**: a straight edge gets five, however curved the mesh is.
  ///
  /// The largest deviation is the **square** of a bound on the largest distance between the new
  /// curve and those points, the polyline through them, and the mesh; against the mesh the curve
  /// is sampled every twentieth of the tolerance (at most 100,000 times) and the bound adds half
  /// the step. The mean is that of the squared distances from the points. Both are 1e30 on
  /// failure. Answers 0 when done, **even above the tolerance**, as where the points jump across a
  /// gap and the curve bridges it: the largest deviation tells. 1 for a null mesh or edge, an edge
  /// without a curve, a face that is not null, or a sample without a location on the mesh; 111 or
  /// 112 when the sampling fails; 101 or 3 when the smoothing does; 4 when no edge can be made.
  int ProjectCurveOnPolygon(VKMGeoFactory* factory, VKMCldPolygon* mesh, const VKMEdge* edge,
                            const VKMFace* face, double tolerance, int maxDegree, int maxArcs,
                            VKMCurve*& curve, double& maxDeviation, double& meanDeviation) const;
  int ProjectCurveOnPolygon(VKMGeoFactory* factory, VKMCldPolygon* mesh, const VKMEdge* edge,
                            const VKMFace* face, double tolerance, int maxDegree, int maxArcs,
                            VKMEdge*& newEdge, double& maxDeviation, double& meanDeviation) const;

  // Re-approximation by NURBS that keep their source's parameters. The answer is 0 for a result, 1
  // for a null input or no fit, and -1 as stated. Without a fit the result is null and the
  // deviation -1. Curves and surfaces come back **even above the tolerance**: the deviation tells.
  // A count or a degree below 1, and a fit too heavy to answer within seconds (its control points,
  // degrees included, times each degree plus one), answer 1 before any work. A search that would
  // spend more than a few seconds before meeting the tolerance stops there and answers 1.

  /// One fit, with the degree and the number of segments given. `isForced` has no effect here.
  /// More than 1,024 segments, or a fit beyond memory, answer 1.
  int ReApproxCurveUnit(VKMGeoFactory* factory, double tolerance, int degree, int segments,
                        const VKMCurve* curve, const VKMCrvLimits& limits, VKMCurve*& result,
                        double& deviation, bool isForced) const;

  /// The fit with the fewest segments that is below the tolerance, or else the best. Unless it is
  /// forced or a circle on a plane, a curve of at most `maxSegments` arcs needs nothing: the answer
  /// is then -1, with the deviation 0. A `maxSegments` above 1,024 answers 1.
  int ReApproxCurveOptim(VKMGeoFactory* factory, double tolerance, int degree, int maxSegments,
                         const VKMCurve* curve, const VKMCrvLimits& limits, VKMCurve*& result,
                         double& deviation, bool isForced) const;

  /// The same for an edge's first curve. The new edge runs with the curve; a null body is created
  /// for it. Here **1 also means that nothing is needed**, and -1 that the tolerance is missed.
  int ReApproxEdgeOptim(VKMGeoFactory* factory, double tolerance, int degree, int maxSegments,
                        const VKMEdge* edge, VKMEdge*& newEdge, double& deviation, VKMBody*& body,
                        bool isForced) const;

  /// A new edge of degree 6 and at most 4 segments within the resolution, or null. The first acts
  /// only on a `VKMPCircle`, **not on a circle in space**; the second on any curve on a surface.
  VKMEdge* ReApproxEdgeCircle(VKMGeoFactory* factory, VKMBody*& body, const VKMEdge* edge) const;
  VKMEdge* ReApproxEdgeOnSurface(VKMGeoFactory* factory, VKMBody*& body, const VKMEdge* edge) const;

  /// One fit over the current limits, with the degrees and the numbers of patches given.
  int ReApproxSurfaceUnit(VKMGeoFactory* factory, double tolerance, int degreeU, int degreeV,
                          int patchesU, int patchesV, const VKMSurface* surface,
                          VKMSurface*& result, double& deviation) const;

  /// Of the grids of i by `maxPatches` / i patches, the first that is below the tolerance, or else
  /// the best. A surface within both bounds answers -1, with the deviation 0, and one that is no
  /// NURBS answers 1, as does a `maxPatches` above 65,536.
  int ReApproxSurfaceOptim(VKMGeoFactory* factory, double tolerance, int degree, int maxPatches,
                           const VKMSurface* surface, VKMSurface*& result, double& deviation) const;

  // Drawn edges.

  /// Refits each NURBS curve of the body's edges, whole, with simple inner knots, into a new wire
  /// body, and answers the last of these or null. It stops at an edge without a curve.
  static VKMBody* SetMultiplicityForFictive(const VKMBody* body,
                                            VKMSoftwareConfiguration* configuration,
                                            VKMGeoFactory_var factory);

  /// Whether the edge bounds the face or has a p-curve on it. One that its edge curve gathers on
  /// the face's surface is recorded for the face. Nothing is projected.
  static bool TheEdgeIsOnTheFace(VKMCell* edge, const VKMCell* face);

  /// Whether the edge joins the two vertices along that very curve, which `orientation` runs along
  /// from the first to the second.
  static bool TheseEdgeAreTheSame(const VKMVertex* from, const VKMVertex* to, short orientation,
                                  const VKMEdgeCurve* curve, const VKMEdge* edge);

private:
  /// Removes the knot spans that have no length in space.
  void CleanOfMF(VKMFrFNurbsMultiForm* multiForm) const;

  /// The parameter step whose chord strays by about the tolerance. Answers 0 with a step, 1 where
  /// the curve is straight, 2 where it is sharp, and -1 for null.
  int ProgressionChordalError(const VKMCurve* curve, const VKMCrvParam& parameter, double tolerance,
                              double& step) const;

  VKMRef<VKMSoftwareConfiguration> _configuration;
};
