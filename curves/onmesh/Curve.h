#pragma once

#include <optional>
#include <vector>

#include "VKMCldCurveOnMesh.h"
#include "curves/onmesh/Support.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/VKMBody.h"

class VKMIPGMBtoSmoothingOper;

namespace vkm::onmesh {

using Continuity = VKMCldCurveOnMesh::VKMCldCurvePointContinuity;
using Polyline = std::vector<VKMMathPoint>;

/// A pick or a sample of a cubic is put where its line of sight first meets the mesh only by a
/// hit this many tolerances near it.
inline constexpr double kReachTolerances = 200;

/// The view along which the mesh is walked between two places seen along two views: the mean of
/// the views, which sees both, or for facing views their difference, which holds the line of
/// either. The same whichever place comes first. Without two views, `endView`.
VKMMathVector ViewBetween(const VKMMathVector& startView, const VKMMathVector& endView);

/// A body that is removed from its factory when it is dropped. A copy is empty.
struct CachedBody {
  CachedBody() = default;
  CachedBody(const CachedBody&) {}
  CachedBody(CachedBody&&) = default;
  CachedBody& operator=(CachedBody&&) = default;

  ScopedGeometry<VKMBody> body;
};

/// One side of a point of the curve.
struct Side {
  VKMMathVector tangent;  ///< Serves at a corner.
  bool isImposed = false;
  double ratio = 1;
  bool isRatioSet = false;

  double EffectiveRatio() const { return isRatioSet ? ratio : 1; }
  void DropEstimate() {
    if (!isImposed) tangent = {};
  }
};

/// A point of the user's, with what is derived for the arc that ends there. A tangent is zero, and
/// a polyline empty, until it is computed.
struct CurvePoint {
  Place place;
  VKMMathVector view;
  Continuity continuity = Continuity::kCorner;
  bool isExternal = false;
  VKMMathVector tangent;  ///< Serves unless the point is a corner.
  Side before;
  Side after;

  Polyline stroke;   ///< Straight from the previous point, over the mesh, without both ends.
  Polyline samples;  ///< The draped cubic, without both ends.
  /// The draped cubic jumps behind the mesh as seen along the view, past a silhouette, or no
  /// sample of it is in sight: no wire is made over it.
  bool isBridgedUnseen = false;
  CachedBody range;  ///< The wire from the previous break.

  void ForgetLocation() { place = {place.point}; }
};

/// The side of a point, as a member of its record.
using SideMember = Side CurvePoint::*;

struct Settings {
  static constexpr int kProjectedSamplesOnly = 1;
  static constexpr int kNoSamples = 2;

  double tolerance = 0.1;
  int maxDegree = 9;
  int maxArcs = 20;
  VKMCldCurveOnMesh::ComputationMode computationMode = VKMCldCurveOnMesh::kDefaultMode;
  bool isAsPowerSmooth = false;
  int samplingMode = -1;
  int constraintsType = -1;
  bool hasMaxContinuity = false;
};

/// The nearest point of a curve, on the arc that starts at point `arc`.
struct CurveFoot {
  VKMMathPoint point;
  VKMMathVector tangent;
  double distance = 0;
  int arc = 0;
};

/// The working state of `VKMCldCurveOnMesh`, whose header holds the contracts. Arc k ends at point
/// k. Unless a call says otherwise its indices must be valid.
class Curve {
public:
  Settings settings;

  int Count() const { return static_cast<int>(_points.size()); }
  bool Has(int index) const { return index >= 1 && index <= Count(); }
  CurvePoint& At(int index) { return _points[index - 1]; }
  /// Out of range it answers a corner.
  Continuity ContinuityAt(int index) const {
    return Has(index) ? _points[index - 1].continuity : Continuity::kCorner;
  }
  /// Point 1 for the last point of a closed curve of three or more.
  int StandIn(int index) const { return IsClosing() && index == Count() ? 1 : index; }
  Support& GetSupport() { return _support; }
  bool IsReady() const { return _isReady; }

  // Editing.cpp

  void SetMesh(VKMCldPolygon& mesh);
  int AddPoint(const VKMMathPoint& position, const VKMMathVector& view);
  void Move(int index, const VKMMathPoint& position);
  void SetTriangle(int index, int triangle);
  void SetContinuity(int index, Continuity continuity);
  void SetClosure(bool isClosed);
  void AppendBlank();
  void InsertBlank(int index);
  void Remove(int index);
  void PointChanged(int index);
  /// Ignores an index out of range.
  void ShapeChanged(int index);
  void DropBodies();
  void Reset();
  void Restart() { _revisited = 0; }

  // Queries.cpp

  bool CanProject() { return _support.EnsureProjector(settings.tolerance); }
  /// Puts the point on the mesh, unless it is located already.
  Place Locate(int index);
  /// Its position, or for a point beyond the border the place where its arc leaves the mesh.
  std::optional<VKMMathPoint> OnMesh(int index);
  std::optional<CurveFoot> Nearest(const VKMMathPoint& point);
  WalkSettings WalkAlong(const VKMMathVector& view, WalkExtent extent = WalkExtent::Whole) const;
  /// First projects either end that lacks a place on the mesh.
  Crossings Walk(Place start, Place& target, const WalkSettings& walk);

  // TriangleBand.cpp

  /// The points are the walk's; the triangles include those of both ends.
  Crossings Band(const VKMMathPoint& first, const VKMMathPoint& second);

  // Strokes.cpp. These two take any indices.

  bool ComputeStrokes(int first, int last);
  Polyline Strokes(int first, int last);

  // Tangents.cpp

  VKMMathVector TangentAfter(int index);
  VKMMathVector TangentBefore(int index);
  void ImposeTangent(int index, SideMember side, const VKMMathVector& direction);
  void FreeTangent(int index, SideMember side);

  // Cubics.cpp

  void Run();
  /// Empty for a bad range, or without a mesh.
  Polyline Samples(int first, int last);

  // Wires.cpp

  VKMBody* MakeWire(int first, int last);

private:
  struct ArcDirections {
    VKMMathVector start;
    VKMMathVector end;
  };
  /// How a pick sees its arc.
  struct Sight {
    VKMMathVector view;
    VKMMathVector fromAfar;     ///< Zero when the pick is not the first hit from outside the box.
    bool isPickInView = false;  ///< Nothing hides the pick itself.
    VKMMathVector unitView;     ///< Along which depths are measured.
  };
  struct ArcSights {
    Sight fromStart;
    Sight fromEnd;
    bool isOneSight = false;    ///< Both picks look along one line.
    bool isInOneSight = false;  ///< Both picks are in view, along views a few degrees apart.
  };

  bool IsSmooth(int index) const { return ContinuityAt(index) == Continuity::kSmooth; }
  /// Whether the last point stands for the first.
  bool IsClosing() const { return _isClosed && Count() > 2; }
  bool Coincide(const VKMMathPoint& a, const VKMMathPoint& b) const {
    return a.SquareDistanceTo(b) < _resolution * _resolution;
  }
  void Append(CurvePoint point);
  /// The first point from `index` on that is a break, or the last point.
  int RangeEnd(int index) const;
  void DiscardAtPoint(int index);
  /// The last point starts or stops ending an open curve.
  void EndChanged();

  std::optional<VKMMathPoint> WhereArcLeavesMesh(int index);
  void ComputeStroke(int arc);

  VKMMathVector InTangentPlane(int index, const VKMMathVector& vector);
  VKMMathVector SingleTangent(int index);
  void EstimateTangent(int index);
  ArcDirections IncomingDirections(int previous, int index);
  void EstimateLastTangent(const ArcDirections& incoming);
  void EstimateInnerTangent(int previous, int index, const ArcDirections& incoming);

  void SampleArc(int arc);
  /// The cubic of the arc from `startIndex` to `endIndex` on the mesh, each sample as seen from
  /// the nearer of the two picks, along its own view.
  Polyline Drape(const Polyline& cubic, Place start, int startIndex, int endIndex,
                 const VKMMathPoint& end, bool& isBridgedUnseen);
  bool IsBridgedUnseen(const VKMMathPoint& from, const VKMMathPoint& to,
                       const VKMMathVector& view) const;
  ArcSights SightsOf(const VKMMathPoint& start, int startIndex, int endIndex,
                     const VKMMathPoint& end) const;
  /// Whether the point lies past a silhouette of the view of an arc whose picks are in one sight:
  /// behind the mesh, with a line of sight to it that leaves the mesh by more than `clearance`.
  bool IsHiddenInSight(const VKMMathPoint& point, const ArcSights& sights, double clearance) const;
  /// Whether a line of sight of the arc's view `reach` beside the point, round it, meets the mesh
  /// no nearer the eye than the point, or misses it: the point then lies within `reach` of what
  /// the view shows. The lines are spaced from `across` (the arc's chord), so a turned copy looks
  /// along the same lines.
  bool IsSeenBeside(const VKMMathPoint& point, const ArcSights& sights, const VKMMathVector& across,
                    double reach) const;
  /// Whether no point of the wire lies hidden from the picks of the arc whose samples it is
  /// nearest to, where those picks are in one sight; `samples` are those of the range.
  bool IsInSight(const VKMBody& wire, const Polyline& samples, int first, int last);
  Polyline WithoutRepeats(const Polyline& points, const VKMMathPoint& start,
                          const VKMMathPoint& end) const;

  bool IsOffMesh(int index) { return At(index).isExternal && !Locate(index).IsLocated(); }
  bool IsWholeRange(int first, int last) const;
  VKMBody* Smooth(int first, int last);
  /// Whether every arc of the range holds draped samples.
  bool IsSampled(int first, int last) const;
  /// Whether the wire keeps near its samples and, unless it is off the mesh, near the mesh. Only
  /// a wire through sampled arcs must follow the polyline between its samples.
  bool IsFaithful(const VKMBody& wire, const Polyline& samples, bool isOnMesh,
                  bool isSampled) const;
  void Constrain(VKMIPGMBtoSmoothingOper& smoother, int first, int last, int pointCount);
  void ConstrainTangent(VKMIPGMBtoSmoothingOper& smoother, int rank, int index, SideMember side);

  // The bodies of the points go before the factory does.
  VKMGeoFactory_var _factory;
  Support _support;
  std::vector<CurvePoint> _points;
  double _resolution = 0.001;
  bool _isClosed = false;
  bool _isReady = false;
  std::optional<int> _revisited;  // how far `AddPoint` has come since a restart
};

}  // namespace vkm::onmesh
