#pragma once

#include <span>

#include "platform/base/VKMList.h"
#include "platform/base/VKMRefCounted.h"
#include "platform/modeler/splines/smoothing/CurveSmoothing.h"

class VKMBody;
class VKMGeoFactory;
class VKMMathSetOfPointsND;
class VKMSoftwareConfiguration;
class VKMTopData;

/// Smooths ordered points into one fair NURBS curve, from the first point to the last.
///
/// The points may be unevenly spaced, repeat, or close on themselves; they count from 1. Knots are
/// added where the error is largest until the tolerance is met or the bounds are reached.
/// Spare arcs calm the curve where it would swing wide between few or uneven points; tight bounds
/// can leave such a swing, which the deviations do not show unless the curve holds to the polyline.
/// Constraints come before bounds: they get the arcs or the degree that they need. Unless
/// parameters are imposed, the curve's parameter runs from 0 to the length of the polyline.
///
/// The creator releases the operator.
class VKM_EXPORT VKMIPGMBtoSmoothingOper final : public vkm::RefCounted {
public:
  /// The orders of a constraint.
  static constexpr int kFree = -1;
  static constexpr int kPosition = 0;
  static constexpr int kTangent = 1;
  static constexpr int kCurvature = 2;

  VKMIPGMBtoSmoothingOper(VKMGeoFactory& factory, std::vector<VKMMathPoint> points);

  /// The resolution at first. 0 asks for the best curve within the bounds.
  void SetTolerance(double tolerance) { _request.tolerance = tolerance; }

  /// 5 at first. Few points get a lower degree.
  void SetMaxDegree(int degree) { _request.maxDegree = degree; }

  /// 64 and 2 at first. The continuity at inner knots is kept below the degree.
  void SetMaxArcs(int count, int continuity) {
    _request.maxArcs = count;
    _request.continuity = continuity;
  }

  /// A point without a constraint, an end too, is only approximated. A number that is no point's
  /// is ignored.
  /// - `kFree` and `kPosition` replace what the point had, and ignore the other arguments.
  /// - `kTangent` adds the position and the tangent's direction and sense; a null or zero tangent
  ///   adds the position only. The derivative's length is free, except with only two points, where
  ///   it is a positive `weight` times the chord speed.
  /// - `kCurvature` adds the curvature `value` towards `second`, and with a tangent the above too.
  void SetConstraint(int point, int order, const VKMMathVector* tangent = nullptr,
                     double weight = 1, const VKMMathVector* second = nullptr, double value = 0);

  /// False at first. True takes the polyline through the points for the shape itself, as that of a
  /// section or of a sampled curve: the error is then also that of the curve between the points,
  /// against the polyline near them, and the largest deviation bounds the distance between curve
  /// and polyline. Sparse points on a curved shape then ask for a curve near their chords.
  void SetHoldsToPolyline(bool holds) { _request.holdsToPolyline = holds; }

  /// One parameter for each point, copied; none undoes it. They are the result's own, and it spans
  /// exactly their range. When they fall, it runs from the last point to the first. Coincident
  /// points then give a constant curve.
  void SetImposedParameters(std::span<const double> parameters);

  /// 0 when there is a curve, **even when the bounds prevent the tolerance**. 1 for fewer than two
  /// points, coincident points without imposed parameters, imposed parameters of the wrong number
  /// or without extent, or a value that is not finite.
  int Run();

  /// A wire body of exactly one edge, on a NURBS curve. The first call after a run makes it in the
  /// factory, and from then on it is the caller's to remove. Null without a result, and once the
  /// body is gone.
  VKMBody* GetResult();

  // These queries outlive the body. Without a result lists are empty and figures 0.

  /// The result itself, or null.
  const vkm::SmoothedCurve* GetSmoothed() const { return _result ? &*_result : nullptr; }

  /// Each point's parameter on the curve, and its distance from the curve there. Points that
  /// scatter more than their spacing may come out of order.
  std::span<const double> GetParameters() const;
  std::span<const double> GetDeviations() const;
  double GetMeanDeviation() const;

  /// The largest distance of the points from the curve, and, when it holds to the polyline, of the
  /// curve from the polyline between them, sampled densely. Answers the number of the point that
  /// has it, or the first of the two between which it lies.
  int GetMaxDeviation(double& deviation) const;

  /// Rising point numbers: the first, those nearest to the inner knots, and the last.
  VKMRawCollint GetRetainedPoints() const;

  /// Rising point numbers: both ends, and each local peak above 30 degrees of the turning angle,
  /// measured over a few points on each side. It needs no run, and is empty for under two points.
  VKMRawCollint GetAutomaticTopology() const;

private:
  VKMGeoFactory& _factory;
  vkm::SmoothingRequest _request;
  std::optional<vkm::SmoothedCurve> _result;
  std::uint32_t _bodyTag = 0;
};

using VKMIPGMBtoSmoothingOperAdv = VKMIPGMBtoSmoothingOper;

/// Both copy the points, and answer null without them or a factory. Other inputs have no effect.
VKM_EXPORT VKMIPGMBtoSmoothingOper* VKMPGMBtoCreateSmoothingOper(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration,
    const VKMMathSetOfPointsND* points);
VKM_EXPORT VKMIPGMBtoSmoothingOperAdv* VKMPGMBtoCreateSmoothingOperAdv(
    VKMGeoFactory* factory, const VKMTopData* data, const VKMMathSetOfPointsND* points,
    bool option = false);
