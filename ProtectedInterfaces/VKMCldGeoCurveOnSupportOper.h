#pragma once

#include <memory>

#include "VKMCldResErrorEnums.h"
#include "platform/base/VKMBaseUnknown.h"

class VKMBody;
class VKMCldGenEntity;
class VKMIHWBObject;

/// Builds one smooth B-spline that runs on a mesh, a scan or a cloud through points that a user
/// picks, each along a view direction.
///
/// A piecewise cubic, the drifted curve, is laid through the points. It is then sampled, the
/// samples are projected on the support, and the result is smoothed through them. Where a point
/// lies off the support the curve takes off to reach it.
///
/// The samples, at most 20 times Tolerance3D apart, are projected along their views onto the first
/// surface in sight, as an eye outside the support sees it: on a mesh the first crossing, on a scan
/// or a cloud the point nearest the eye of those within Tolerance3D of the line (within up to 4
/// times that where none lies nearer), taken where the line passes it. The eye looks from the side
/// from which it sees the points on the support at the stretch's ends, along the views or against
/// them: the side that sees them nearer by more than 5 times Tolerance3D, as on a thin plate, or
/// the views as given when both sides see them alike, as on an open sheet; only where the ends tell
/// no side, or each its own, are both sides asked, the views first. A sample keeps its hit only
/// within 100 times Tolerance3D of it; others are dropped, and a stretch between two points on the
/// support that keeps none fails.
///
/// **Every curve is measured before it is kept**: its largest distance from the points that it
/// smooths and from the support (on a scan or a cloud, from its nearest point), bounded from points
/// of the curve at most Tolerance3D apart. Past 5 times Tolerance3D, `Run` answers false with the
/// status `Failed`. A take-off run may stray near its point as far as the point lies from the
/// support. On a scan or a cloud, Tolerance3D should therefore be about the spacing of its points.
/// Between two points that one side sees, the curve must stay in sight: it fails where, away from
/// those points, it lies more than 5 times Tolerance3D behind the first surface in sight and the
/// line of sight to it leaves the support by as much, as a curve drawn over the crest of a hill and
/// down its hidden back. A wall seen edge-on keeps its line of sight near it, and a curve down it
/// is not taken for hidden. Such a wall gets no sample of its own, those along views that run down
/// it landing on the floors above and below it: where two points to smooth on a stretch between
/// two points on the support lie farther apart than the samples, and the chord between them keeps
/// within 5 times Tolerance3D of the support, the points of the support nearest to the chord, 5
/// times Tolerance3D apart, fill the gap.

/// Points count from 1, and an index out of range raises `VKMHWBIndexOutOfRangeError`. Every array
/// holds three coordinates; a call that is given a null one answers false and does nothing.
class VKM_EXPORT VKMCldGeoCurveOnSupportOper : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMCldGeoCurveOnSupportOper, VKMBaseUnknown, "VKMVarnholtResources")

  struct S_PointOnSupport;

  VKMCldGeoCurveOnSupportOper();
  /// A copy has the same support, points and settings, and no result.
  VKMCldGeoCurveOnSupportOper(const VKMCldGeoCurveOnSupportOper& other);
  VKMCldGeoCurveOnSupportOper& operator=(const VKMCldGeoCurveOnSupportOper& other);
  /// Leaves the result in the factory.
  ~VKMCldGeoCurveOnSupportOper() override;

  static VKMBaseUnknown* CreateItself() { return nullptr; }

  /// The operator kept on a cloud entity, as its last user left it, with one more use. Give it back
  /// with `ReleaseOperator`, not `Release`. Null for any other object, or when `SetSupport` fails.
  static VKMCldGeoCurveOnSupportOper* GetOperator(VKMIHWBObject* support);
  static void ReleaseOperator(VKMIHWBObject* support);

  /// Keeps the points, and derives sag and step from the support's size and point spacing. Null
  /// changes nothing but the status; after any other failure the operator has no support.
  bool SetSupport(VKMCldGenEntity* support);

  // Points

  /// Appends a point, and writes its number to `index`.
  bool AddPoint(const double* point, const double* viewDirection, int& index);
  /// Always true.
  bool RemoveAllPoints();
  int GetNbPoints() const;

  bool SetPoint(int index, const double* point);
  bool GetPoint(int index, double* point) const;
  bool SetViewDirection(int index, const double* direction);
  bool GetViewDirection(int index, double* direction) const;

  /// Where the point falls on the last result, and the first derivative there.
  bool GetPointPosition(int index, double* position) const;
  bool GetPointTangent(int index, double* tangent) const;
  bool GetPointParameter(int index, double& parameter) const;

  // Constraints

  /// The curve passes through the point as given, on the support or not.
  bool SetPassingThruConstraint(int index);
  bool UnsetPassingThruConstraint(int index);
  bool GetPassingThruConstraint(int index, bool& isSet) const;

  /// The control arm of the drifted curve is `norm` times `tangent`, which is not normalised. The
  /// result follows the tangent exactly at an end; at an inner point it only shapes the drifted
  /// curve. Without the constraint, a run stores the tangent that it computes in their place.
  bool SetTangentConstraint(int index, const double* tangent, double norm);
  bool UnsetTangentConstraint(int index);
  bool GetTangentConstraint(int index, bool& isSet, double* tangent, double& norm) const;

  /// A run turns the stored tangent into the support's tangent plane, and makes it unit.
  bool SetTangentToAdjust(int index);
  bool UnsetTangentToAdjust(int index);
  bool GetTangentToAdjust(int index, bool& isSet) const;

  /// **It has no effect on an inner point.**
  bool SetCurvatureConstraint(int index, const double* vector, double value);
  bool UnsetCurvatureConstraint(int index);
  bool GetCurvatureConstraint(int index, bool& isSet, double* vector, double& value) const;

  /// Leaves the flag of `SetTangentToAdjust`.
  bool UnsetAllConstraints(int index);

  // Settings. A setter answers false, and changes nothing, for a value that is not positive.

  /// How far inner points may drift towards the chord of their neighbours; they do only when it
  /// exceeds the 3D tolerance. 0.1 at first, and 0 is accepted.
  bool SetTolerance2D(double tolerance);
  /// The tolerance of the smoothing, and how near to its projection a point must be to lie on the
  /// support. 0.1 at first.
  bool SetTolerance3D(double tolerance);
  /// 6 and 20 at first. **These bounds come before the tolerance**, without a failure.
  bool SetMaxDegree(int degree);
  bool SetMaxNbArcs(int count);
  /// How finely the drifted curve is sampled. Set them after the support.
  bool SetSag(double sag);
  bool SetStep(double step);

  /// The drifted curve is the result. Off at first; CLD_ONLY_DRIFTED_CURVE=yes does the same.
  bool SetOnlyDriftedCurve(bool isOn);
  bool GetOnlyDriftedCurve(bool& isOn) const;
  /// Computed tangents are turned into the support's tangent plane. On at first.
  bool SetTangentsAdjustmentOnTangentPlane(bool isOn);
  bool GetTangentsAdjustmentOnTangentPlane(bool& isOn) const;

  // Result

  /// Removes the last result and builds a wire body of one edge in the support's factory, or an
  /// empty body for fewer than two points. Fails without a support, for values that are not finite
  /// and when the points all coincide.
  bool Run();
  /// Valid until the next `Run` or `CleanCurve`, unless `InitResult` leaves it to the caller.
  VKMBody* GetCurve() const;
  /// Hands the result over to the caller, to remove from the factory; `GetCurve` then gives null.
  void InitResult();
  /// Removes the result from the factory.
  void CleanCurve();

  /// Of the last `Run` (`Failed`) or `SetSupport` (`NullInput`, or `NotInitialized` for a support
  /// without a factory).
  VKMCldResErrorEnums::ErrorCode GetStatus() const;

  /// Hooks for a debugger, which do nothing.
  bool _Dump() const { return true; }
  bool _DumpCubicBezierDescriptors() const { return true; }
  bool _DumpForDebug() const { return true; }

private:
  struct State;

  S_PointOnSupport& PointAt(int index) const;

  std::unique_ptr<State> _state;
};
