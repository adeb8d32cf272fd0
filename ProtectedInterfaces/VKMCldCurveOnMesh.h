#pragma once

#include <memory>

#include "platform/base/VKMBaseUnknown.h"

class VKMBody;
class VKMCldPolygon;
class VKMCldProjectionOper;

namespace vkm::onmesh {
class Curve;
}

/// A curve that a user draws on a mesh, point by point, and edits.
///
/// Bind a mesh, add points, `Run`, then read the results. After an edit, raise the matching event
/// and `Run` again: only what the event discarded is computed anew.
///
/// Points count from 1. An index out of range, a null pointer or a value that is not finite makes a
/// call do nothing and answer 0 or false. Points and vectors are three doubles; a null view
/// direction is a zero one. **Free every array handed out with `free`.** A closed curve keeps its
/// last point, which stands for the first. **A query moves the points that it reads onto the
/// mesh**: along their view direction, or to the nearest place when they have none. Along its view,
/// a point lies where the view first meets the mesh from outside, when that is within 200
/// tolerances of it and the place nearest it along the view lies more than a tolerance behind, out
/// of sight (not down a wall seen edge-on, within a tolerance of the line of sight): so a point
/// inside a thin sheet or overhang, nearer its hidden side, lies on the side in view.
///
/// A stroke between two places is the section of the mesh by the plane through both that holds the
/// view direction, or else the mesh normal. It jumps holes, and stops silently at 1000 crossings.
/// Between two points seen along two views, the view is their mean, or for views nearly facing
/// each other their difference; the whole stroke between them is the shorter of the walks from
/// either end. So a curve drawn the other way gives the same strokes.
class VKM_EXPORT VKMCldCurveOnMesh : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMCldCurveOnMesh, VKMBaseUnknown, "VKMVarnholtResources")

  // Callers exchange the values of these three enumerations.

  enum VKMCldCurvePointContinuity : int {
    kCorner = 0,        ///< Separate tangents before and after; the wire's edges break here.
    kTangent = 1,       ///< One tangent; the edges break here.
    kSmooth = 2,        ///< One tangent; the edge runs on.
    kTangentBreak = 3,  ///< As `kTangent`, but tangents are not averaged across the point.
  };

  enum VKMCldCurveOnMeshEvent : int {
    kAppend = 0,  ///< Appends a blank point with the continuity of the last point but one.
    kInsert = 1,  ///< Inserts a blank corner before the index.
    /// The point has changed. **This zeroes its view direction**, and that of the `kSmooth` points
    /// that follow, even beyond a single break: set them again.
    kPointChanged = 2,
    /// Removes the point; its successor counts as changed. Without one, the new last point of an
    /// open curve is estimated again as its end.
    kRemove = 3,
    kShapeChanged = 4,  ///< A tangent or ratio at the point has changed.
  };

  enum ComputationMode : int { kDefaultMode = 0 };

  /// Reads the first values of four settings from the environment variables CLD_COM_AS_FROM_SCAN,
  /// CLD_COM_COMPUTATION_MODE, CLD_COM_CONSTRAINTS_TYPE and CLD_COM_MAX_INTERNAL_CONTINUITY.
  VKMCldCurveOnMesh();
  /// A copy has the same mesh, settings, points and samples, and makes its own bodies and, unless
  /// that is borrowed, its own projection operator.
  VKMCldCurveOnMesh(const VKMCldCurveOnMesh& other);
  VKMCldCurveOnMesh& operator=(const VKMCldCurveOnMesh& other);
  ~VKMCldCurveOnMesh() override;

  /// Always null: the class cannot be created by name.
  static VKMBaseUnknown* CreateItself() { return nullptr; }

  // Mesh and projection

  /// Binds the mesh, which stays the caller's. Without an operator of the caller's, the curve
  /// borrows that of the mesh's `VKMCldD2SAttr` or loads its own; a mesh that cannot be loaded is
  /// not bound. The first mesh gives the factory and the resolution, and multiplies the tolerance
  /// by the factory's scale. Another mesh discards all that was derived from the former.
  void SetMesh(VKMCldPolygon* mesh);
  /// The operator stays the caller's, and must have the mesh loaded. The curve changes its mode and
  /// direction.
  void SetProjectionOperator(VKMCldProjectionOper* projector);
  VKMCldProjectionOper* GetProjectionOperator() const;

  // Settings. They do not discard what has been computed.

  /// Of the smoothing: above 0, and 0.1 at first.
  void SetTolerance3D(double tolerance);
  /// At least 2, and 9 at first. The wire's degree stays below it.
  void SetMaxDegree(int degree);
  /// Polynomial arcs of an edge: at least 1, and 20 at first.
  void SetMaxNbArcs(int count);
  /// A change discards the cached bodies, and has no other effect.
  void SetComputationMode(ComputationMode mode);
  /// What the wire meets exactly: 0 nothing, 1 its ends and every point that is not `kSmooth`,
  /// 2 its ends, anything else (as at first) its ends and their tangents.
  void SetConstraintsType(int type);
  /// Asks for the highest continuity between the polynomial arcs.
  void SetMaxInternalContinuity(bool isWanted);
  /// Lowers the usual continuity between them from 3 to 2.
  void SetParametersAsInPowerSmooth(bool isWanted);
  /// The samples of an arc: 1 projected points of its cubic, 2 none, anything else (as at first)
  /// those points and the strokes between them.
  void SetPointOnMeshComputationMode(int mode);
  void SetClosure(bool isClosed);

  // Points. Only `SetContinuity` raises events of its own.

  /// Appends a `kTangent` point and answers its index. After `Restart` it first revisits the
  /// existing points in order, and changes only those that are not located on the mesh. The point
  /// that ended an open curve is estimated again as an inner one, so that adding points between
  /// runs gives the curve drawn at once; no event is needed.
  int AddPoint(const double* position, const double* viewDirection);
  int GetNbPoints() const;
  /// A move below the resolution is ignored.
  void SetCoords(int index, const double* position);
  void SetViewDir(int index, const double* direction);
  bool GetViewDir(int index, double* direction) const;
  /// Tells the triangle of a point; ignored for one on an external support.
  void SetNumTriangle(int index, int triangle);
  /// Such a point is not moved onto the mesh when it is located.
  void SetPointOnExternalSupport(int index, bool isExternal);
  /// A change frees the point's imposed tangents.
  void SetContinuity(int index, VKMCldCurvePointContinuity continuity);
  VKMCldCurvePointContinuity GetContinuity(int index) const;
  void SetEvent(VKMCldCurveOnMeshEvent event, int index);
  /// Removes all points; the mesh and the settings stay.
  void Reset();
  void Restart();

  // Queries

  /// 0 also for a point within the resolution of a vertex, which `GetNumVertex` then gives.
  int GetNumTriangle(int index);
  int GetNumVertex(int index);
  /// With `isOnMesh`, a point beyond the border gives the place where its arc leaves the mesh.
  bool GetCoords(int index, double* position, bool isOnMesh = true);
  /// Projects any point along a direction, or to the nearest place without one.
  bool GetCoordsOnMesh(const double* point, const double* direction, double* projection,
                       int* triangle);
  bool GetCoordsOnMesh(const double* point, double* projection, int* triangle = nullptr);
  /// The nearest point of the sampled curve within 1000, and a tangent there that is not unit.
  /// `arc` is the point at which its arc starts, or -1.
  bool IsOnCurve(const double* point, double* nearest, double* tangent, double& distance, int& arc);

  /// The triangles under the stroke between the places nearest to two points, and those around both
  /// ends. It needs no curve point. **Answers the length of `*triangles`**, which may hold repeats
  /// and zeros. `*points`, the crossings, is shorter, or untouched when there are none.
  int GetPointsAndTriangles(const double* first, const double* second, double** points,
                            int** triangles);

  // Tangents. They are unit, and estimated from the strokes when they are not imposed.

  bool GetTangenteAfter(int index, double* tangent);
  bool GetTangenteBefore(int index, double* tangent, bool isReversed = false);
  /// The direction is projected onto the mesh's tangent plane, and ignored if nothing is left.
  /// Raise `kShapeChanged` afterwards. **The single tangent of a point that is no corner survives
  /// only that event, and only on a `kTangent` point**; otherwise it is estimated again.
  void ImposeTangenteAfter(int index, const double* direction);
  void ImposeTangenteBefore(int index, const double* direction, bool isReversed = false);
  /// These raise `kPointChanged` on a corner, else `kShapeChanged`.
  void FreeTangenteAfter(int index);
  void FreeTangenteBefore(int index);
  /// A ratio above 0 scales the tangent's pull on the cubic on that side.
  void SetTgRatioAfter(int index, double ratio);
  void SetTgRatioBefore(int index, double ratio);
  void UnSetTgRatioAfter(int index);
  void UnSetTgRatioBefore(int index);

  // Results

  /// Samples the arcs that lack samples: a cubic between each two points, draped on the mesh.
  /// Always true.
  ///
  /// Each point keeps its own view. A sample of the cubic is projected along the views of both
  /// points of its arc, from outside the mesh, as the user sees it from each (from where the sample
  /// is along a view from which its point is out of sight behind the mesh), and is draped onto the
  /// nearer hit, on a tie the one of the nearer point, and only within 200 tolerances of it. The
  /// walk between two draped samples, along the mean of the views that they were draped along,
  /// may be at most twice as long as their distance plus 5 tolerances; a longer one, round a
  /// silhouette, is tried again free to turn back there, and else left out. Where both picks are in
  /// sight along one view (their views at most 5 degrees apart, as in a perspective), so is a walk
  /// that passes behind the mesh along both of them by more than 20 tolerances; a wall seen
  /// edge-on, within a tolerance of the line of sight down it, hides none of itself. Depths are
  /// measured along the view made unit. So an arc over a hole, or over a silhouette, bridges it
  /// rather than going round. An arc with no draped sample, or with a bridge that runs behind the
  /// mesh as seen along the view of either sample and away from it, each by more than 20
  /// tolerances, through the inside past a silhouette, or behind the mesh by as much along the one
  /// view of two picks in sight, gets no wire: `GetCurve` then answers null for any range that
  /// holds the arc, and the topological curve fails.
  bool Run();
  /// True from `Run` until `Reset`.
  bool IsReady() const;

  /// Computes the strokes between the points `first` to `last`. Between two points that are no
  /// corners, on a curve of three points or more, only the first and last crossing are kept.
  bool ComputePointsOnMesh(int first, int last);
  /// Those points and strokes; answers the number of points. On a closed curve it gives the one arc
  /// after `first`, whatever `last` is.
  int GetPointsOnMesh(int first, int last, double** points);
  /// The points `first` to `last` with the samples that `Run` has put between them.
  int GetPointsOnCubic(int first, int last, double** points);
  /// A new wire of one edge smoothed through those, the caller's to remove; null on failure, where
  /// an arc bridges a silhouette unseen or keeps no draped sample (see `Run`), and where the wire
  /// strays more than 5 times Tolerance3D from its samples (less a quarter of the chord between two
  /// samples, by which it may bend on a curved surface) or from the mesh. Over a hole it is
  /// measured from the surface that the hole leaves out: from the nearest border to the nearest
  /// point of the same border on the far side, leaving each along its side's tangent plane, give or
  /// take a tenth of the distance to the nearer side; past a border with no far side, from the
  /// border. So a wire that drops through a hole or runs on past a free border fails. The distances
  /// are bounded from points of the wire at most Tolerance3D apart. It fails too where, between two
  /// picks in sight along one view (see `Run`), the wire passes behind the mesh by more than 20
  /// tolerances, the line of sight to it leaves the mesh by more than Tolerance3D beyond the wire's
  /// own distance from the mesh, and no line of sight Tolerance3D beside it reaches it, as where it
  /// bends from a bridge over a silhouette onto what lies behind. Down a wall seen nearly edge-on,
  /// or just behind a rim that the view grazes, a wire within Tolerance3D of what the view shows
  /// is kept. Each point of the wire, at most 2 tolerances apart, is seen as the arc of its
  /// nearest sample is.
  /// **Call `Run` first**, or the wire fits the user's points alone and leaves the mesh.
  VKMBody* GetCurve(int first, int last);

private:
  std::unique_ptr<vkm::onmesh::Curve> _curve;
};
