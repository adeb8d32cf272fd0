#pragma once

#include <utility>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/TopologyLists.h"

class VKMCldPolygon;
class VKMGeoFactory;
class VKMIPGMFilling;
class VKMPowerCloudOfPoints;
class VKMSoftwareConfiguration;
class VKMSurface;
class VKMTopData;
struct VKMBvqPowerFitInspector;

/// The triangulation handed to the filling with a power cloud: `count` points of three floats
/// each. Writes a new array of 3 × `triangleCount` vertex numbers, from 0, that the caller frees
/// with `delete[]`. Answers 0, or 1 for null points, a null output or fewer than 3 points.
VKM_EXPORT int VKMBvqPowerFitTriangulate(int count, float* points, int& triangleCount,
                                         int*& triangles);

/// Fits one NURBS face in one loop of boundary edges, pulled towards scan points and meeting the
/// edges in position and, where asked, in tangent plane.
///
/// Configure it, give it its boundary and points, and call `MakeFace` once. Lengths are in model
/// units and angles in degrees. Points are counted from 0. The face, its body and its surface are
/// made in the factory and belong to the caller; the fit keeps nothing of the caller's beyond the
/// pointers it was given, which must outlive it. A loop that holds more points than the fit takes
/// is thinned evenly, from the middle of its points outwards, and the points kept go to the fit in
/// the order of their coordinates: a renumbered or rewound scan gives the same face to rounding. A
/// turned, moved or scaled one keeps the same points but where two lie at distances from the middle
/// that agree to rounding, and its face differs by a small part of the spacing of the points.
///
/// Boundary *continuity codes*: -1 position along an edge that has a support face, 0 position,
/// 1 and above tangency towards the support face, or towards the ribbon when the edge has none.
class VKM_EXPORT VKMBvqPowerFit {
public:
  /// Statuses of `GetStatus`.
  static constexpr int kStatusDone = 0;
  static constexpr int kStatusWarning = 1789;
  static constexpr int kStatusRejected = 15;

  /// Answers of `MakeFace`.
  static constexpr int kDone = 0;
  static constexpr int kNothingToFit = 1;
  static constexpr int kBadDegree = 3;
  static constexpr int kBadSpans = 4;
  static constexpr int kBadPointTolerance = 5;
  static constexpr int kBadCurveTolerance = 6;
  static constexpr int kOpenSingleEdge = 7;
  static constexpr int kOpenContour = 8;
  static constexpr int kRegionUnknown = 9;
  static constexpr int kNoPointPlane = 10;
  static constexpr int kPointRefused = 11;
  static constexpr int kBoundaryRefused = 12;
  static constexpr int kNoPCurve = 13;
  static constexpr int kRejected = 15;
  static constexpr int kFillFailed = 21;
  static constexpr int kNoResult = 30;

  /// With topological data the fit uses it and its configuration; without, it makes its own.
  VKMBvqPowerFit(VKMGeoFactory* factory, VKMTopData* topData);
  VKMBvqPowerFit(const VKMBvqPowerFit&) = delete;
  VKMBvqPowerFit& operator=(const VKMBvqPowerFit&) = delete;
  /// Releases what the fit made for itself. The face made survives: removing its surface is a
  /// request that the factory refuses while the face uses it.
  virtual ~VKMBvqPowerFit();

  // Settings, in any order, except that `SetG0Points` resets the two curve tolerances.

  /// The degree in both directions, 5 at first; `MakeFace` accepts 3 to 15.
  void SetDgSpans(int degree);
  /// A degree for each direction; the larger is the one checked.
  void SetMaxDegreUV(int degreeU, int degreeV);
  /// A total of spans, 64 at first; `MakeFace` accepts 1 to 1024.
  void SetNbSpans(int spans);
  /// Spans in each direction, which the fill then never exceeds.
  void SetMaxSpanUV(int spansU, int spansV);
  /// Stored as `tension` + 2; a stored value outside 2..6 is given to the fill as 3.
  void SetTension(int tension);
  /// The tolerance of each point, 0.5 at first. Also resets the curve tolerances to 0.1 and 0.5.
  void SetG0Points(double tolerance);
  /// The distance tolerance of boundary and internal curves, 0.1 at first.
  void SetG0GlobalCourbes(double tolerance);
  /// The angular tolerance of tangency along the curves, 0.5 at first.
  void SetG1GlobalCourbes(double degrees);
  /// The correction method of the contour cleaner, 1 at first.
  void SetFusionMethod(int method);
  /// 1 lets a coarse fit of the points start the fill; 0 at first.
  void SetAlgoQualite(int quality);
  /// 0 at first. 1 and 3 give boundary edges of code 0 as outlines only; 1 and 2 pin the ends of
  /// edges without support by point constraints; 2 imposes no curve at all; 3 orients the start
  /// plane by the points and keeps every point. 1 to 3 allow five times as many points, and fall
  /// back to 0 without points.
  void SetGestionCourbe(int mode);
  /// The angular tolerance of the points with normals, 10 at first.
  void SetG1Normals(double degrees);
  /// The surface the fill starts from; not owned. The integer is not read.
  void SetSurfaceInit(int, VKMSurface* surface);
  /// Never fill a loop of four edges by a patch on its sides.
  void SetNoFill4Sides();
  /// Points nearer the boundary than this are dropped. 0 or less, -1 at first, derives it from the
  /// boundary.
  void SetRadiusProximite(double radius);
  /// Reports each face edge in the journal as coming from its boundary edge.
  void SetModifJournal();

  // Inputs.

  /// The loop: positions 1 to the size of `edges` are read in the three lists. Edges that are null
  /// or shorter than 20 half resolutions are dropped with their face and code. A code 0 with a
  /// support face becomes -1. With `order` 1 the edges are chained and their junctions repaired;
  /// a contour whose caller's edges leave a gap of more than 10 curve tolerances is open all the
  /// same (`kOpenContour`), as with `order` 0.
  void SetCurves(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                 const VKMRawCollint& continuity, unsigned char order);
  /// The same, kept in the given order, with a curve of normals for each edge, parametrised like
  /// it; it disables the four-sided patch. A dropped edge drops its ribbon.
  void SetCurves(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                 const VKMRawCollint& continuity, const VKMListPtrVKMCurve& ribbons);
  /// Adds one group of curves that constrain the face without trimming it. Ignored unless the three
  /// lists have one size.
  void SetInternalCurves(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                         const VKMRawCollint& continuity);
  /// Copies `count` points of three floats. Null or a count below 1 leaves no cloud. Forgets the
  /// vertex numbers of a mesh given before.
  void SetCloudOfPoints(float* xyz, int count);
  /// Takes the mesh's vertices as the cloud. Null forgets the mesh. A mesh without vertices is
  /// forgotten and the cloud kept. The fit holds its points relative to a vertex, so a mesh that
  /// keeps doubles gives far from the origin the face and distances that it gives at its place.
  ///
  /// The fit then takes the vertices that the mesh joins to the loop without crossing it, on one
  /// side: the only side that has any, when at least half its area lies over the loop seen along
  /// the loop's normal, and otherwise none, as for a loop along the border of a hole in a closed
  /// scan, which patches the hole and measures no point; else the side that does not reach the
  /// mesh's free border when the other does, a free border that spans less area than the loop (its
  /// vector area, however ragged) counting as a hole that its side holds, not as the border; else
  /// the side without the points of `SetOutsidePoints` when they lie on one side; else **the
  /// smaller side, by area, when it is below 0.8 of the other**: so a loop round a hole patches it,
  /// and a lone loop on a closed scan encloses the smaller region. A loop takes one layer of the
  /// scan, whatever it encloses. The winding of the triangles does not matter: each connected piece
  /// is read in one orientation, the one whose vector area does not face against the loop's, so
  /// that pieces wound apart agree on the loop's sides. **A loop that does not part the mesh, as
  /// one that leaves it or runs round a handle, and a loop whose two sides none of these tells
  /// apart, as one round the middle of a closed scan without outside points, get
  /// `kRegionUnknown`**: the way a loop runs does not choose its side.
  void SetPolygon(VKMCldPolygon* mesh);
  /// Copies `count` points and their normals, three doubles each; otherwise none.
  void SetPointsAndNormals(double* points, int count, double* normals);
  /// Points that lie outside the loop, as the curves of the loops next to it. See `SetPolygon`.
  void SetOutsidePoints(std::vector<VKMMathPoint> points) { _outsidePoints = std::move(points); }
  /// The mesh vertex numbers, from 1, of the loop's zone.
  void SetMailleListVertices(VKMRawCollint vertices);

  // Run.

  /// Makes the face, and answers one of the codes above; 0 sets `body` and `face`. **The answer is
  /// 0 also when the face misses the tolerances**: read the errors, the status and the edge
  /// reports. Otherwise both are null, and the objects made stay in the factory.
  ///
  /// The face's normal is the one about which its contour turns counter-clockwise, the contour
  /// chained in the order given when that closes and otherwise by nearest ends: edges listed round
  /// the loop choose it by their order alone, whichever way each is drawn and whatever the pose.
  ///
  /// `kOpenContour`: two edges or more whose chain, joined end to nearest end, leaves a gap wider
  /// than 10 G0 tolerances to curves. `kRegionUnknown`: on a mesh, the loop does not part it, or
  /// its inner side cannot be told (see `SetPolygon`).
  int MakeFace(VKMBody*& body, VKMFace*& face);

  /// Holds every tangent edge to the G1 tolerance to curves, as CLD_Gjw_NO_G1_FACTOR does, instead
  /// of twice the tolerance that the angles at its ends give it.
  void SetNoG1Factor() { _noG1Factor = true; }

  // Results.

  /// 0, 1789 for a face kept with a warning, or 15 for a face rejected after points of a hidden
  /// layer were dropped. Far means past 25 times the point tolerance, either way: a point of the
  /// scan from the face, or a point of the face, sampled over its loop, from the scan (the points,
  /// or the mesh where it is the scan of the face: the region that the loop encloses when one is
  /// taken, else the whole mesh). Over a hole, where the nearest point of that scan lies on a free
  /// border or beyond the region, the scan under the face is missing: the face there is far only
  /// when that point lies off the face's tangent plane and farther from the face than its loop
  /// does, which is drawn on the scan. So a face over a hole is told by its points and by where
  /// its loop lies, not by its shape between. The points given tell by the height of the nearest
  /// one over the face's tangent plane, and only within twice the far distance: where they stop,
  /// as at the loop, or over a gap narrower than that, the face has not left them. A face much
  /// larger than its points also gets 1789. Distances are taken in double, so that they hold far
  /// from the origin too.
  int GetStatus() const { return _status; }
  /// The largest distance of the boundary from the face, both the caller's edges and the repaired
  /// copies that an ordered contour imposes, and the largest angle in degrees on the tangent
  /// edges. -1 before a run.
  float GetErr_Max_G0() const;
  float GetErr_Max_G1() const;
  /// What the fit held one boundary edge to, and what the face reached along it, sampled at 16
  /// points inside the edge. Angles are in degrees, folded into 0..90.
  struct EdgeReport {
    int code = 0;               ///< continuity code after `SetCurves`
    double askedG1 = 0;         ///< the G1 tolerance to curves
    double heldG1 = 0;          ///< what the fill was given along it; 0 in position only
    bool positionOnly = false;  ///< a tangent edge imposed in position only (see below)
    double measuredG0 = -1;     ///< largest distance from the caller's edge to the face's surface
    double measuredG1 = -1;     ///< largest angle to the support face or ribbon; -1 if none
    /// A tangent edge with a support face or ribbon that is not held to twice `askedG1`: in
    /// position only, or measured above that angle somewhere.
    bool missesTangency = false;
  };
  /// One report for each boundary edge kept by `SetCurves`, in boundary order, once a face is
  /// made; empty otherwise. **An edge whose `heldG1` exceeds twice `askedG1`, or that is
  /// `positionOnly`, was not held to the tolerance asked**: the angles at its ends raised it, to 20
  /// times the tolerance or more for one in position only; a tangent edge without support face or
  /// ribbon is in position only too.
  const std::vector<EdgeReport>& GetEdgeReports() const;
  /// The largest `measuredG1` of the reports; -1 when no edge is tangent.
  double GetMeasuredMaxG1() const;
  /// The largest, mean and standard deviation of the distances of every point kept for the loop
  /// (see `GetDistanceFace`).
  void GetErreurStatistique(double& largest, double& mean, double& deviation);
  /// Frees `indices` (a `malloc` array, or null), then gives a new `malloc` array of the points
  /// farther than `threshold`, rising, with their count and share in percent; null when none.
  void GetErreurSupValue(double threshold, int*& indices, int& count, double& percent);
  /// The distance of point `index` from its nearest point on the face's surface; `point` and
  /// `projection` receive three floats each, and `side` 1 for a point behind the surface normal.
  /// A point whose nearest point lies beyond the face's loop, or on the surface's limits, lies
  /// beside the face: its distance is its height over the tangent plane there, and its projection
  /// the foot of that height. 0 for a bad index or without a face;
  /// -1 when the face cannot be measured. The first call projects every point once.
  float GetDistanceFace(int index, float* point, float* projection, unsigned char& side);

private:
  friend struct VKMBvqPowerFitInspector;

  void SetTypeOfMethod(int method) { _methodType = method; }
  bool GetMedianPlaned(double* points, int count, VKMMathPlane& plane);
  bool GetMedianPlanef(float* points, int count, VKMMathPlane& plane);
  /// Takes `count` points of three floats relative to `_cloudOrigin`.
  void ReplaceCloud(const float* xyz, int count);
  /// Takes the points with their first as the origin.
  void ReplaceCloud(const std::vector<VKMMathPoint>& points);
  /// Point `index` of three floats relative to `_cloudOrigin`, in model coordinates.
  VKMMathPoint CloudPoint(const std::vector<float>& xyz, size_t index) const;
  void AppendLocal(std::vector<float>& xyz, const VKMMathPoint& point) const;
  void ForgetMesh();

  // Making the face, stage by stage.
  int RunMakeFace(VKMBody*& body, VKMFace*& face);
  void RaiseTensionToContinuity();
  void ChooseFillMethod();
  int CheckSettings() const;
  double LargestChainGap() const;
  void MakeFilling();
  int SelectPoints();
  double PointSpacing();
  void ThinPoints(int budget, double spacing);
  int AddPointConstraints(int& constraints);
  int RunFilling();
  int JudgeFace();
  void MeasureBoundary();
  int AddBoundaryConstraints(const VKMListPtrVKMPCurve& pcurves);
  void AddInternalConstraints();
  int GiveInitialSurface(int pointConstraints);
  void ReApproximateFourSided(VKMSurface*& surface, VKMFace*& face, VKMBody*& body);

  // Start surfaces.
  // Points and planes relative to `_cloudOrigin`; the surfaces made are in model coordinates.
  VKMSurface* PlaneAsInitSurface(float* points, int count, double margin, VKMMathPlane& plane);
  VKMSurface* PlaneAsInitSurfaceOriented(float* points, int count, double margin);
  void MakeInitSurfacePlate(VKMSurface* start, VKMSurface*& plate);

  // Points.
  void Discretise(const VKMListPtrVKMCell& edges, int k, int& count, double*& points,
                  double& length);
  void DiscretiseEdge(VKMEdge* edge, int k, double*& points);
  std::vector<double> BoundaryPolyline(const VKMListPtrVKMCell& edges, double& length);
  /// The signed positions, from 1, of the edges chained into a contour: the order given when it
  /// closes and chains as well as chaining by nearest ends does.
  VKMRawCollint ChainOrder(const VKMListPtrVKMCell& edges);
  /// The boundary edges, chained, as a closed polyline whose last point repeats its first and
  /// whose chords stray from the curves by at most `sag` at their middles (each edge in at most
  /// 8 x 4096 chords).
  std::vector<VKMMathPoint> LoopPolyline(double sag);
  double Dist_Point_Polyline(double* point, int count, double* polyline);
  void Select_Points_Inner_Contour(const VKMListPtrVKMCell& edges, VKMSurface*& plane);
  bool SelectByLasso(std::vector<double>& boundary, int count);
  /// `points` relative to `_cloudOrigin`.
  void FilterPointByRadius(const VKMListPtrVKMCell& edges, VKMCldPolygon* mesh,
                           VKMRawCollint vertices, int& count, float*& points);
  unsigned char Filtrage_Homogene(float*& points, int& count, float spacing, int& removed);
  double EffectiveRadius(double length, int pointCount) const;

  // The region of a mesh that the loop encloses.
  bool SelectLoopRegion(const std::vector<double>& boundary);
  int SideOfOutsidePoints(const std::vector<int>& component, const std::vector<int>& left,
                          const std::vector<int>& right) const;

  // Hidden layers.
  int CounterDraftDetection(VKMMathVector* direction, VKMMathPoint* origin, double angle, int count,
                            double* polyline);
  int PseudoContreDepouille(int count, float* points, int*& flags, VKMMathVector* direction,
                            VKMMathPoint* origin, double radius, double angle);

  // Four sides, distances and healing.
  void Fill4Sides(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                  const VKMRawCollint& continuity, VKMListPtrVKMPCurve& pcurves);
  void ComputeDistances();
  /// How far points of the face sampled over its loop lie from the scan, the mesh or the points
  /// given. The mesh counts where it is the scan of the face (see `GetStatus`): a sample whose
  /// nearest point of the mesh lies on a free border or beyond the loop's region counts by the
  /// height of that point over its tangent plane, or by how much farther that point lies than the
  /// loop does, whichever is less. A point counts only within twice `bound`, by its height over the
  /// sample's tangent plane. 0 for a face without boundary, or when no curve is imposed.
  double FaceToScanDistance(double bound);
  void Healer(VKMFace* face, VKMBody* body, VKMFace*& newFace, VKMBody*& newBody);

  VKMGeoFactory* _factory;
  VKMTopData* _topData = nullptr;
  VKMBody* _resultBody = nullptr;
  VKMSoftwareConfiguration* _configuration = nullptr;
  bool _ownsContext = true;
  int _methodType = 0;
  bool _degreeAuto = true;
  int _maxDegree = 5;
  int _degreeU = 5;
  int _degreeV = 5;
  bool _spansAuto = true;
  int _totalSpans = 64;
  int _spansU = 8;
  int _spansV = 8;
  int _tension = 3;
  int _largestContinuity = 0;
  double _toleranceG0Points = 0.5;
  double _toleranceG0Curves = 0.1;
  double _toleranceG1Curves = 0.5;
  double _secondBoundaryTolerance = 0.5;
  double _cleanerThresholdG1 = 7.5;
  int _fusionMethod = 1;
  int _curveHandling = 0;
  int _quality = 0;

  // Far from the origin floats are too coarse for a scan, so the points of the fit are kept as
  // floats relative to a point of the scan, and every distance is taken in model coordinates, in
  // double. `_cloud`, `_distancePoints` and `_projections` are relative to `_cloudOrigin`.
  VKMMathPoint _cloudOrigin;
  std::vector<float> _cloud;
  std::vector<unsigned char> _selected;
  int _pointBudget = 1000;
  VKMCldPolygon* _mesh = nullptr;
  std::vector<int> _meshVertices;
  bool _meshAccessFoundOpen = false;
  std::vector<double> _normalPoints;
  std::vector<float> _normals;
  double _toleranceG1Normals = 10.0;

  VKMListPtrVKMCell _supportFaces;
  VKMListPtrVKMCell _edges;
  /// The caller's edge for each of `_edges`, which are repaired copies when the contour is ordered.
  VKMListPtrVKMCell _givenEdges;
  VKMListPtrVKMEdge _ribbonEdges;
  VKMRawCollint _chainOrder;
  VKMRawColldouble _edgeLengths;
  VKMRawCollint _continuity;
  VKMRawCollint _zoneVertices;
  VKMListPtrVKMCell _internalEdges;
  VKMListPtrVKMCell _internalFaces;
  VKMRawCollint _internalGroupSizes;
  VKMRawCollint _internalContinuity;
  double _contourGap = 0;

  bool _usePowerCloud = true;
  VKMPowerCloudOfPoints* _powerCloud = nullptr;
  int _fillMethod = 0;
  double _planeMargin = 0;
  VKMSurface* _initialSurface = nullptr;
  VKMMathPlane _medianPlane;
  VKMSurface* _pointPlane = nullptr;
  VKMSurface* _fourSidedSurface = nullptr;
  VKMFace* _fourSidedFace = nullptr;
  VKMBody* _fourSidedBody = nullptr;
  VKMSurface* _resultSurface = nullptr;
  VKMFace* _resultFace = nullptr;
  VKMIPGMFilling* _filling = nullptr;

  bool _distancesComputed = false;
  std::vector<float> _distancePoints;
  std::vector<float> _projections;
  std::vector<float> _projectionParameters;
  std::vector<double> _distances;
  std::vector<unsigned char> _sides;
  double _largestDistance = 0;
  double _meanDistance = 0;
  double _standardDeviation = 0;
  double _fillErrorG0 = 0;
  double _fillErrorG1 = 0;

  bool _detectsUndercut = true;
  bool _undercutRemoved = false;
  bool _faceMade = false;
  unsigned char _ordersContour = 0;
  bool _fourSidedAllowed = true;
  bool _hasRibbons = false;
  VKMRawCollPV _contacts;
  double _proximityRadius = -1.0;
  double _effectiveRadius = -1.0;
  VKMMathVector _viewDirection;
  VKMMathPoint _viewOrigin;
  int _radiusDivisor = 20;
  int _status = 0;
  bool _journalMode = false;
  bool _noG1Factor = false;
  bool _regionUnknown = false;
  /// By vertex number, the vertices of the mesh region that the loop encloses, once one is taken;
  /// empty when the whole mesh is the scan of the face.
  std::vector<bool> _regionVertices;
  std::vector<VKMMathPoint> _outsidePoints;
  std::vector<double> _heldG1;
  std::vector<EdgeReport> _edgeReports;
};
