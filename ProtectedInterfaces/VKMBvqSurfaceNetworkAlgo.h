#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "VKMBvqPowerFit.h"
#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMMathLists.h"
#include "platform/topology/TopologyLists.h"

class VKMBvqBaseNetworkAlgo;
class VKMBvqPowerFit;
class VKMCldPolygon;
class VKMGeoFactory;
class VKMSurface;

/// Fills the loops of a curve network with fitted faces, one loop at a time.
///
/// A caller gives the network as closed loops of edges, each the boundary of a future face, and
/// drives it in this order:
/// 1. `SetPolygon` (the scanned mesh that the curves lie on) and/or `SetCloudOfPoints`;
/// 2. `AddMesh` once for each loop;
/// 3. `DecodeTopo`, which numbers the network edges and nodes;
/// 4. `SetConstraint` and `SetNodeNormal`, and as needed `SetInitSurface`,
///    `ComputeInitSurfaceIfTangency` and `SetParameters`;
/// 5. `ValidCurveNetwork` (the first `BuildMesh` runs it when it has not run), then as needed
///    `UpdateConstraint` and `ComputeSegmentationAlgo`;
/// 6. `GetBestOrder`, then `BuildMesh` for each loop in that order. Each accepted face becomes the
///    boundary and support of the loops next to it, so the order matters.
///
/// Numbering: loops count from 1 in the order of their `AddMesh` calls. Network edges count from 1
/// in the order of the first cell that carries them; two cells of different loops carry one edge
/// when they join the same two vertices on the same edge curve. Edge e has the ends 2e - 1, at the
/// lower parameter of its curve, and 2e. Nodes are the distinct vertices, counted from 1 as the
/// cells first meet them. Lists are the platform's, from 1; a cell is always an edge.
///
/// Lengths are in model units, angles in degrees. The factory, the mesh, the cells and the faces
/// must outlive the object; faces and bodies made belong to the caller. Operations answer statuses;
/// a `VKMError` that the engine or the fit raises passes to the caller.
class VKM_EXPORT VKMBvqSurfaceNetworkAlgo {
public:
  /// Answers of `DecodeTopo`.
  static constexpr int kDecoded = 0;
  static constexpr int kNothingToDecode = 1;
  static constexpr int kBrokenLoop = 2;
  static constexpr int kOutOfMemory = 4;
  /// Answer of `ValidCurveNetwork` when the engine cannot be made.
  static constexpr int kNoEngine = 100;
  /// Answer of `BuildMesh` when the face misses its boundary by more than 50 times the curve
  /// tolerance, or its tangency by more than 20 times the angular one.
  static constexpr int kBoundaryMissed = 30;

  explicit VKMBvqSurfaceNetworkAlgo(VKMGeoFactory* factory);
  VKMBvqSurfaceNetworkAlgo(const VKMBvqSurfaceNetworkAlgo&) = delete;
  VKMBvqSurfaceNetworkAlgo& operator=(const VKMBvqSurfaceNetworkAlgo&) = delete;
  /// Frees the cloud and unloads the mesh's search data. The faces made stay the caller's.
  virtual ~VKMBvqSurfaceNetworkAlgo();

  // Inputs.

  /// The scanned mesh; not owned, not checked.
  void SetPolygon(VKMCldPolygon* mesh);
  /// Takes `count` points of three floats, allocated with `malloc`: the object frees them, and any
  /// cloud given before. Null or a count below 1 leaves no cloud.
  void SetCloudOfPoints(float* xyz, int count);

  /// Adds a loop: its cells in loop order, and for each an orientation, 1 where the loop runs from
  /// the cell's first vertex to its second. Discards what was decoded, the constraints and the node
  /// normals included. An empty loop is ignored.
  void AddMesh(const VKMListPtrVKMCell& cells, VKMRawCollint orientations);

  /// Numbers the loops given since the last decoding. `edges` receives one cell for each network
  /// edge and `vertices` the vertex of each node. Answers 0; 1 when no loop was given since the
  /// last decoding; 2 when there is no loop, a cell is null, not an edge or without a vertex, a
  /// cell inside a loop does not touch the one before it (the last one is not tested), an
  /// orientation is missing, or one other than the first of a loop is not 1 or -1 (the first may
  /// be anything, and all but 1 mean reversed); 4 when memory is exhausted. After 2 or 4, start
  /// again with `AddMesh`.
  int DecodeTopo(VKMListPtrVKMCell& edges, VKMListPtrVKMVertex& vertices);

  /// For each network edge its support face (null allowed), its SN code (1 where the faces on both
  /// sides are to meet tangentially) and its CN code, which goes to the engine unchanged. False,
  /// with no change, unless the faces and the SN codes each hold one entry for each network edge.
  unsigned char SetConstraint(const VKMListPtrVKMCell& faces, const VKMRawCollint& snCodes,
                              const VKMRawCollint& cnCodes);

  /// Replaces the SN codes, in the engine too when it exists. False, with no change, unless there
  /// is one for each network edge.
  unsigned char UpdateConstraint(const VKMRawCollint& snCodes);

  /// Writes the SN codes into `snCodes`, which grows when it is short, and gives the normal found
  /// for each edge by `ValidCurveNetwork`. The vectors stay this object's, until the next
  /// validation.
  void GetConstraint(VKMRawCollint& snCodes, VKMListPtrVKMMathVector& normals);

  /// Three doubles for each node. Always true; the engine checks the count.
  unsigned char SetNodeNormal(const VKMRawColldouble& normals);

  /// The surface every fit starts from; not owned.
  void SetInitSurface(VKMSurface* surface);
  /// Non-zero: before fitting a loop that has a tangent edge, fit it once with position only and
  /// start from that face.
  void ComputeInitSurfaceIfTangency(int isWanted);

  /// Forgets the loops given, and keeps what was decoded.
  void ResetCurveNetworkDefinition();

  /// Loads the decoded network into a new engine with a G0 tolerance of 0.2. When the engine takes
  /// a network of two loops or more, **it then replaces each SN code other than -1 by 1 where the
  /// engine finds the loops on both sides smooth across the edge, else 0**: read them with
  /// `GetConstraint` and override them with `UpdateConstraint`. Answers 100 without a factory or
  /// when the engine cannot be made, else 0 or the loading error of the engine (6 for a wrong
  /// number of node normals, 7 of SN codes, 11 when two loops run an edge the same way). The
  /// engine is kept after an error.
  ///
  /// A loop given the other way round from its neighbours is refused with 11, not turned: either
  /// loop of the edge may be the wrong one, and turning one would renumber the edges and nodes that
  /// `DecodeTopo` handed out. Turning every loop is no error.
  int ValidCurveNetwork();

  /// An order in which to fill the loops: the given ones first, in their order, then their
  /// neighbours across shared edges, breadth first; when that dies out, the first untaken loop
  /// starts again. Loops rank by their edges of their own, most first, then by their length (the
  /// sum of their edges' lengths), shortest first, and by number only where they have one length to
  /// a part in 10^9; the neighbours that a loop brings in join in that rank. So the order, and the
  /// faces fitted in it, hold whichever way the curves run and wherever each loop starts, which set
  /// the loop numbers. Given loops that are repeated or out of range are skipped. Loops not decoded
  /// have no neighbours. Answers 1.
  int GetBestOrder(const VKMRawCollint& firstLoops, VKMRawCollint& order);

  /// A loop's edges in chain order with their faces, ribbons, SN flags and edge numbers, as the
  /// engine gives them. Answers 0 without an engine.
  int GetInfoLoopToFill(int loop, VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                        VKMListPtrVKMCurve& ribbons, VKMRawCollint& flags,
                        VKMRawCollint& edgeNumbers);

  /// Undoes the filling of a loop. Answers 2 for a loop out of range, 1 without engine, else 0.
  int RemoveFacePourUneMaille(int loop);

  // Fitting.

  /// The settings of every fit, stored without checks:
  /// - `pointTolerance` (1.0), `curveTolerance` (0.1), `angleTolerance` (0.5 degrees) and
  ///   `proximityRadius` (10.0), near the boundary of which points are dropped;
  /// - `tension` (1);
  /// - `spanMode` (0): 0 gives `orderU` (6, the degree plus one) and `spansU` (64) as the order
  ///   and total spans of both directions; otherwise they and `orderV` (6) and `spansV` (8) are the
  ///   largest of each direction;
  /// - `usesPoints` (1): 1 fits the mesh when there is one, else the cloud; any other value fits
  ///   no points;
  /// - `usesRibbons` (0): non-zero gives the edges without support face ribbons of mesh normals.
  void SetParameters(double pointTolerance, double curveTolerance, double angleTolerance,
                     double proximityRadius, int tension, int spanMode, int orderU, int spansU,
                     int orderV, int spansV, int usesPoints, int usesRibbons);

  /// Fits a face in a loop, and records it in the engine when it is accepted. A loop filled
  /// before is emptied first, so this refits it. With CLD_Bcx_SEGMENTATION in the environment, a
  /// fit on the mesh takes only the vertices of its loop's set, when `ComputeSegmentationAlgo`
  /// found one.
  ///
  /// `body` and `face` receive what the fit made, also when it is refused. Once the face goes to
  /// the engine, the outputs give the largest, mean and standard deviation of the distances from
  /// each point kept for the loop to its nearest point on the face's surface, every point counted,
  /// and, for each of the `count` points farther than 0 from the face, its signed distance
  /// (negative for a point in front of the surface normal), the point and its projection, three
  /// floats each. On entry the three arrays are freed with `free`; on exit they are `malloc` arrays
  /// of the caller, or null. The face's normal is the one about which the loop, run as `AddMesh`
  /// gave it, turns counter-clockwise: the faces of loops wound alike look the same way, whatever
  /// cell each loop starts from.
  ///
  /// The tangency of every tangent edge is measured along the edge (`GetEdgeReports`). When an
  /// edge misses twice the G1 tolerance somewhere, or is held in position only, the loop is fitted
  /// a second time with every tangent edge held to the tolerance itself (as CLD_Gjw_NO_G1_FACTOR
  /// does), and the fit with the smaller largest angle is kept. **A face recorded with edges that
  /// still miss answers 0: `GetMissedTangentEdges` tells it.**
  ///
  /// Answers 0 for an accepted face; 1 for a loop out of range, a network not decoded or no power
  /// fit; the code of `ValidCurveNetwork` when it runs here and fails; 30 for a face that misses
  /// its boundary (see `kBoundaryMissed`; the G1 figure is the larger of the fill's own and the
  /// one measured along the edges); the code of `VKMBvqPowerFit::MakeFace` when the fit fails,
  /// among them 8 for an open contour and 9 for a loop whose side of the scan cannot be told;
  /// **1789 (`VKMBvqPowerFit::kStatusWarning`) for a face that lies farther than 25 point
  /// tolerances from a point of its loop or is more than ten times as large as the points**; the
  /// code of the engine's `SetLoopFilled` when it refuses the face. Apart from 0 the loop stays
  /// empty; the statistics are 0 unless the face went to the engine.
  int BuildMesh(int loop, VKMBody*& body, VKMFace*& face, double& largest, double& mean,
                double& deviation, int& count, float*& distances, float*& points,
                float*& projections);

  /// For each boundary edge of the last `BuildMesh`, in the order of the engine's edges for the
  /// loop, what its fit held the edge to and what it reached (see `VKMBvqPowerFit::EdgeReport`);
  /// empty when no face was made.
  const std::vector<VKMBvqPowerFit::EdgeReport>& GetEdgeReports() const { return _edgeReports; }
  /// How many tangent edges of the last `BuildMesh`, along a filled neighbour or a ribbon, miss the
  /// G1 tolerance asked (`EdgeReport::missesTangency`): held in position only, or at an angle above
  /// twice the tolerance somewhere. **A face can be recorded, with answer 0, while this is not 0**:
  /// its angles stay within the refusal bound of 20 tolerances, and the reports say which edges
  /// miss.
  int GetMissedTangentEdges() const;

  /// Splits the mesh into one vertex set for each loop, from the wires of `body`, the i-th wire
  /// for loop i: the vertices inside the wire, up to one ring of triangles. See `BuildMesh` for
  /// their use. Does nothing without a decoded loop, a mesh, an engine or a body; a set that cannot
  /// be found is empty, and an empty set restricts nothing. The sets stay until the next call.
  void ComputeSegmentationAlgo(VKMBody* body);

private:
  /// The settings of `SetParameters`.
  struct FitParameters {
    double pointTolerance = 1.0;
    double curveTolerance = 0.1;
    double angleTolerance = 0.5;
    double proximityRadius = 10.0;
    int tension = 1;
    int spanMode = 0;
    int orderU = 6;
    int spansU = 64;
    int orderV = 6;
    int spansV = 8;
    int usesPoints = 1;
    int usesRibbons = 0;
  };

  enum class Definition { Nothing, Given, Decoded };

  void CleanMesh();
  int DecodeLoops(std::vector<VKMVertex*>& starts, std::vector<VKMVertex*>& ends);
  void FindTwins(const std::vector<VKMVertex*>& starts, const std::vector<VKMVertex*>& ends);
  void NumberEdges();
  int FindNodes(std::vector<VKMVertex*> starts, std::vector<VKMVertex*> ends,
                VKMListPtrVKMVertex& vertices);
  int LoopOfCell(int cell) const;
  /// The sum of the lengths of a loop's edges, leaving out those without a finite one.
  double LoopLength(int loop) const;

  void Configure(VKMBvqPowerFit& fit) const;
  std::unique_ptr<VKMBvqPowerFit> MakeFit(const VKMListPtrVKMCell& edges,
                                          const VKMListPtrVKMCell& faces,
                                          const VKMRawCollint& flags,
                                          const VKMListPtrVKMCurve& ribbons, VKMSurface* start,
                                          const std::vector<VKMMathPoint>& outside) const;
  static bool MissesTangency(const VKMBvqPowerFit& fit);
  std::vector<VKMMathPoint> OutsidePoints(const VKMRawCollint& edgeNumbers) const;
  VKMSurface* MakePreliminarySurface(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                                     const VKMRawCollint& flags, VKMBody*& preliminaryBody) const;
  int GetStatistic(double& largest, double& mean, double& deviation, int& count, float*& distances,
                   float*& points, float*& projections);
  int GetRibbonSpikes(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& ribbons,
                      double& first, double& second, double& third, int& count, float*& a,
                      float*& b, float*& c);

  // The loops as given.
  VKMListPtrVKMCell _cells;
  VKMRawCollint _cellOrientations;
  VKMRawCollint _loopFirstCells;
  VKMRawCollint _loopLastCells;

  // The decoded network.
  VKMRawCollint _twins;
  VKMRawCollint _freeEdgeCounts;
  VKMListPtrVKMCell _networkEdges;
  VKMListPtrVKMCell _edgeFaces;
  VKMRawCollint _snConstraints;
  VKMRawCollint _cnConstraints;
  int _loopCount = 0;
  std::vector<int> _ringLinks;      // by end, from 1: the next end of its node, -1 after the last
  std::vector<int> _nodeFirstEnds;  // by node, from 1; entry 0 is 0
  VKMRawColldouble _nodeNormals;
  VKMRawCollint _cellEdgeNumbers;
  VKMRawCollint _decodedOrientations;  // by cell: +1 along its network edge's vertices, else -1
  Definition _definition = Definition::Nothing;

  std::unique_ptr<VKMBvqBaseNetworkAlgo> _engine;
  std::unique_ptr<VKMBvqPowerFit> _fit;
  VKMGeoFactory* _factory;
  VKMSurface* _initialSurface = nullptr;
  VKMCldPolygon* _mesh = nullptr;
  std::optional<std::vector<VKMRawCollint>> _loopVertices;
  float* _cloud = nullptr;
  int _pointCount = 0;
  FitParameters _parameters;
  std::vector<std::unique_ptr<VKMMathVector>> _edgeNormals;
  int _initialSurfaceOnTangency = 0;
  VKMRawCollint _zoneVertices;
  std::vector<VKMBvqPowerFit::EdgeReport> _edgeReports;
};
