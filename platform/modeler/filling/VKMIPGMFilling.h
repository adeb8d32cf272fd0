#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/base/VKMRefCounted.h"
#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/TopologyLists.h"
#include "platform/topology/operators/VKMTopOperator.h"

class VKMCContactDerivative;
class VKMPCurve;
class VKMPoint;
class VKMSurface;

/// A counted array of points, to be added to a filling at once.
class VKM_EXPORT VKMPowerCloudOfPoints final : public vkm::RefCounted {
public:
  explicit VKMPowerCloudOfPoints(std::vector<VKMMathPoint> points) : _points(std::move(points)) {}
  std::span<const VKMMathPoint> GetPoints() const { return _points; }

private:
  std::vector<VKMMathPoint> _points;
};

/// Copies three coordinates for each point; `tolerance` has no effect. The caller calls `Release`.
/// Null for a negative count, or a positive one without coordinates.
VKM_EXPORT VKMPowerCloudOfPoints* CreatePowerCloudOfPoints(int count, const double* xyz,
                                                           double tolerance);

/// Makes one NURBS face that follows points and curves, inside a loop of boundary edges.
///
/// The surface is a least-squares fit with a bending term, in which each constraint weighs by its
/// tolerance. Spans are added until the tolerances hold or the limit is reached. The constraints
/// get their first parameters by projection, so they must lie in one layer over the start surface.
/// A tolerance is missed, and the miss reported, rather than met by following noise or by a face
/// that swings or folds between its constraints.
///
/// Constraints are copied when they are added. Each add answers 0 when it is accepted, and 1 for a
/// null, degenerate or non-finite input or a tolerance that is not positive. Angles are in degrees.
/// Parameters without a name have no effect. The caller calls `Release`; the results live in the
/// factory and outlive the operator.
class VKM_EXPORT VKMIPGMFilling final : public VKMTopOperator {
public:
  using TriangulationFunction = int (*)(int count, float* xyz, int& triangleCount, int*& triangles);

  VKMIPGMFilling(VKMGeoFactory& factory, VKMTopData* data);
  ~VKMIPGMFilling() override;

  /// Reports each edge of the face as created from its boundary edge, and the face from them all.
  void SetJournalMode();

  /// From 2 to 6, at first 3. A higher tension gives a stiffer surface.
  void SetTension(short tension, int = 3, bool = true, bool = false);

  /// Upper limits: of the product of the two span counts, 1 to 1024, or of each count. Degrees lie
  /// in 3 to 15. Other values are clamped. The defaults are a total of 64 and the degree 5.
  void SetSpansAndDegree(int totalSpans, short maxDegree);
  void SetSpansAndDegrees(int spansU, int spansV, short degreeU, short degreeV);

  /// Settings of a host's filling, which are only stored.
  void SetEffort(int effort);
  void SetMode(int mode);
  void SetGlobalBoundaryTolerances(double angle, double second);
  void SetTriangulationFunction(TriangulationFunction function);

  int AddPoint(const VKMPoint* point, double tolerance);

  /// `normal` holds three coordinates, of any length and either sign.
  int AddPointWithNormal(const VKMPoint* point, const double* normal, double tolerance, bool,
                         double angleTolerance);
  int AddPowerCloud(const VKMPowerCloudOfPoints* cloud, double tolerance, double = 1.0);

  /// Boundary edges come in any order and direction. A corner gap of up to 10 tolerances is closed
  /// at its middle, and a larger one is bridged by an extra edge that constrains nothing.
  ///
  /// With `outlineOnly` the edge trims the face but is not imposed.
  int AddBoundaryInPosition(VKMEdge* edge, bool, double tolerance, bool outlineOnly);

  /// A `continuity` of 1 or more asks for tangency with the support, a lower one for position.
  int AddBoundaryInTangency(VKMEdge* edge, const VKMFace* support, short continuity,
                            double tolerance, bool, double angleTolerance);

  /// The contact gives the tangent planes along the edge, and their tolerance.
  int AddContactConstraint(VKMEdge* edge, VKMCContactDerivative* contact, bool, double tolerance,
                           bool outlineOnly);

  /// Where a boundary edge, added before, lies in the parameter plane of the start surface. The
  /// p-curve may have any parameter and direction; one on another surface is ignored.
  void SetBoundaryPCurve(const VKMEdge* edge, const VKMPCurve* curve, const VKMCrvLimits& limits);

  /// Curves that constrain the face but do not trim it, one entry of each list for each. A curve
  /// whose flag is not 0 weighs like the points.
  int AddInternalCurvesInTangency(std::span<VKMEdge* const> edges, std::span<VKMFace* const> faces,
                                  std::span<const int> continuities,
                                  std::span<const double> tolerances);
  int AddInternalCurvesInPosition(std::span<VKMEdge* const> edges, std::span<const int> flags,
                                  std::span<const double> tolerances);

  /// The start surface, over its current limits; it is read by `Run` and never changed. When the
  /// boundary is its border, it stays the border of the result. Without one the run starts from the
  /// principal plane of the constraints, with a margin of 10 %.
  void SetInitialSurface(VKMSurface* surface, bool = true);

  /// Always 0: the operator takes the start surface that it is given.
  int UsesOwnInitialSurface() const { return 0; }

  /// Answers 0 whenever there is a face, **even out of tolerance**, and 1 when the constraints span
  /// no surface. After a `VKMError` the face is null.
  int Run() override;

  /// The largest distance of the imposed boundary from the face's edges, and the largest angle on
  /// the tangent and contact edges. Each is 0 without such edges, and -1 without a result.
  double GetMaxG0Error() const;
  double GetMaxG1Error() const;

  /// The largest distance from a given point to the surface; 0 without points, -1 without a result.
  double GetFittingDeviation() const;

  /// The face has one loop, with one edge for each boundary edge, whose first curve is a general
  /// p-curve. Without boundary edges it is the whole surface. Both are null without a result.
  VKMFace* GetResultFace() const;
  VKMBody* GetResult() const;

private:
  struct State;
  std::unique_ptr<State> _state;
};

/// Null for a null factory. The topological data may be null.
VKM_EXPORT VKMIPGMFilling* VKMPGMCreateFilling(VKMGeoFactory* factory, VKMTopData* data);
