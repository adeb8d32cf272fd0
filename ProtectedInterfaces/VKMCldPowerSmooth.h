#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMRef.h"
#include "platform/math/VKMMathVector.h"

class VKMGeoFactory;
class VKMIPGMBtoSmoothingOper;
class VKMMathSetOfPointsND;
class VKMNurbsCurve;
class VKMSoftwareConfiguration;
namespace vkm {
class NurbsCurveData;
}

/// Smooths ordered 3D points into one NURBS curve, C2 where its degree allows, and tells how far
/// it lies from the polyline through them. The curve passes through both end points unless they are
/// set free.
///
/// The polyline is taken for the shape, as a section or a sampled curve is: the curve is held to it
/// between the points as well as at them, and the largest deviation bounds the distance between
/// the two: the curve is sampled every twentieth of the tolerance between the points (32 to 4,096
/// times a gap) and measured against the two segments on either side, the bound between samples
/// taking the larger distance and the arc's sag. When one C2 curve misses the tolerance and the
/// polyline turns by more than 30 degrees at some points (those of the smoothing's automatic
/// topology), the points are smoothed piece by piece between those corners, each piece with its
/// share of the arcs by length, and the pieces are joined into one curve that is only C0 at the
/// corners; the split curve is kept when it lies nearer. Where neither meets the tolerance, the
/// largest deviation says so.
///
/// Without a factory or a point set the object is inert: `Run` answers 1, queries answer null or
/// -1.0, and setters do nothing.
class VKM_EXPORT VKMCldPowerSmooth {
public:
  /// The point set stays the caller's, and must outlive this object unchanged.
  VKMCldPowerSmooth(VKMGeoFactory* factory, VKMMathSetOfPointsND* points, double tolerance,
                    int maxDegree, int maxArcs);
  VKMCldPowerSmooth(const VKMCldPowerSmooth&) = delete;
  VKMCldPowerSmooth& operator=(const VKMCldPowerSmooth&) = delete;
  virtual ~VKMCldPowerSmooth();

  /// Copies one parameter for each point; null is ignored. The curve spans exactly their range, and
  /// runs from the last point to the first when they fall.
  void SetImposedParametrization(double* parameters);

  /// Non-zero frees an end from its point and its tangent. **It takes effect only at that end's
  /// next tangent setter.** For a `VKMMathSetOfPointsNDTwoTangents` both are called here, with the
  /// set's tangents.
  void SetFreeExtremities(unsigned char firstIsFree, unsigned char lastIsFree);

  /// Imposes a direction, in the order of the points. The zero vector undoes it.
  void SetFirstTangent(VKMMathVector& tangent);
  void SetLastTangent(VKMMathVector& tangent);

  /// 0 when there is a curve, **even when the bounds prevent the tolerance**: the deviations tell.
  /// Fewer than two points, coincident points without imposed parameters, and values that are not
  /// finite give 1.
  int Run();

  /// A new curve in the factory, for the caller to remove. It is handed out once for each run;
  /// otherwise the answer is null.
  VKMNurbsCurve* GetResult();

  /// The largest distance between curve and polyline: of the points from the curve, and of the
  /// curve from the polyline between them. 0 without a result.
  double GetMaxDeviation();
  /// The mean distance of the points from the curve at their parameters; 0 without a result.
  double GetMeanDeviation();

  /// The share of the points, in percent, that lie within the tolerance; -1.0 for an empty set.
  double GetPercentage();

  /// Both arrays of three receive the input point of largest deviation, or the first of the two
  /// between which the curve strays farthest; zeros without a result.
  void GetPtsMaxDeviation(double* const first, double* const second);

private:
  struct Split;
  struct EndConstraint {
    bool isFree = false;
    VKMMathVector tangent;  ///< Unit, or zero when none is imposed.
  };

  void ConstrainEnd(int point, bool isFree, const VKMMathVector& tangent);
  std::unique_ptr<Split> SplitAtCorners() const;
  double FarthestBetweenPoints(const vkm::NurbsCurveData& curve,
                               std::span<const double> parameters) const;

  VKMRef<VKMIPGMBtoSmoothingOper> _operator;
  VKMRef<VKMSoftwareConfiguration> _configuration;
  VKMMathSetOfPointsND* _points = nullptr;
  double _tolerance;
  int _maxDegree;
  int _maxArcs;
  VKMGeoFactory* _factory;
  std::vector<double> _parameters;
  bool _firstIsFree = false;
  bool _lastIsFree = false;
  EndConstraint _firstEnd;
  EndConstraint _lastEnd;
  std::unique_ptr<Split> _split;
  double _between = 0;  // the farthest that the whole curve strays between the points
  bool _isSplitHandedOut = false;
};
