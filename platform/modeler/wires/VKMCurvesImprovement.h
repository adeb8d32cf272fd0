#pragma once

#include <array>
#include <limits>
#include <optional>

#include "platform/geometry/VKMCurve.h"

class VKMGeoFactory;
class VKMPoint;
class VKMSoftwareConfiguration;

/// Closes the junction of two curves by deforming them near it. The curves must outlive it.
///
/// The chain runs the first curve, then the second, each within its limits: along its parameter for
/// the orientation 1 and against it for -1. A curve that moves comes back as a new NURBS over
/// exactly its limits, with the same parameter and direction. The displacement fades to nothing,
/// and the far end keeps its point and derivative.
///
/// In the free form the two ends meet half-way, or at that of the curve to keep. In the pinned
/// form, which `SetJunctionCurves` chooses, the second curve is a guide and only the first moves.
class VKM_EXPORT VKMCurvesImprovement {
public:
  template <class T>
  using PerCurve = std::array<T, 2>;

  /// For the chain's start, its junction and its end. Only the junction's entry has an effect.
  template <class T>
  using PerPlace = std::array<T, 3>;

  struct Measures {
    double gap = 0;
    double kink = 0;       ///< Degrees.
    double agreement = 0;  ///< Of the curvature vectors: from 0 to 1, which is equality.
  };

  struct Result {
    PerCurve<VKMCurve*> curves{};  ///< New ones in the factory, or the inputs themselves.
    PerCurve<VKMCrvLimits> limits{};
    PerCurve<int> orientations{};  ///< As given.

    /// 1 for a curve that moved, and for both when the limits cut either; never for one that stays.
    PerCurve<int> modified{};
    PerCurve<int> reserved{};
  };

  VKMCurvesImprovement(VKMGeoFactory& factory, const PerCurve<VKMCurve*>& curves,
                       const PerCurve<VKMCrvLimits>& limits, const PerCurve<int>& orientations);

  /// The length over which a displacement fades; at first half the curve. It is widened to ten
  /// times the move of the end, up to the whole curve.
  void SetLength(double length) { _length = length; }

  /// The largest gap to close. A larger one fails the run; at first none does.
  void SetTargetDistance(double distance) { _largestGap = distance; }

  /// Order 1 removes a kink of at most `tolerance` degrees, and keeps the speeds. Order 2 also
  /// makes the curvature vectors of tangent curves equal, if they agree by at least `tolerance`.
  void SetContinuity(int order, double tolerance);

  /// 1 or 2: that curve stays, and the other makes the whole move.
  void SetCurveToKeep(int rank) { _keptRank = rank; }

  void SetJunctionCurves(const PerPlace<const VKMCurve*>& curves) { _isPinned = curves[1]; }

  /// In the pinned form the first curve ends at the point, or without one on the guide. Its
  /// derivative, pointing out of the curve, becomes the vector, length included, if `SetContinuity`
  /// allows that kink. A vector that is null or zero asks for the position only.
  void SetJunctionTargets(const PerPlace<const VKMPoint*>& points,
                          const PerPlace<const VKMMathVector*>& vectors);

  /// These have no effect. In particular a move beyond the tolerance is no failure.
  void SetModes(int /*first*/, int /*second*/) {}
  void SetTolerance(double /*tolerance*/) {}

  /// Of the junction as it was given.
  Measures Measure() const;

  /// 0 when done. 1, with no result, for too large a gap, limits without extent, or values that are
  /// not finite.
  int Run();

  /// Its curves are null unless the last run succeeded.
  const Result& GetResult() const { return _result; }

  /// The largest displacement.
  double GetDeformation() const { return _deformation; }

private:
  vkm::CurveJet AtJunction(int index) const;
  PerCurve<vkm::CurveJet> FreeTargets() const;
  vkm::CurveJet PinnedTarget() const;
  bool Stays(int index) const { return _isPinned ? index == 1 : index + 1 == _keptRank; }

  VKMGeoFactory& _factory;
  PerCurve<VKMCurve*> _curves;
  PerCurve<VKMCrvLimits> _limits;
  PerCurve<int> _orientations;
  double _length = 0;
  double _largestGap = std::numeric_limits<double>::infinity();
  std::optional<double> _largestKink;
  std::optional<double> _leastAgreement;
  int _keptRank = 0;
  bool _isPinned = false;
  std::optional<VKMMathPoint> _junctionPoint;
  VKMMathVector _junctionVector;
  Result _result;
  double _deformation = 0;
};

/// A new operator, which the caller deletes; null without a factory or a curve. The configuration
/// has no effect.
VKM_EXPORT VKMCurvesImprovement* VKMPGMCreateCurvesImprovement(
    VKMGeoFactory* factory, const std::array<VKMCurve*, 2>& curves,
    const std::array<VKMCrvLimits, 2>& limits, const std::array<int, 2>& orientations);

inline VKMCurvesImprovement* VKMPGMCreateCurvesImprovement(
    const VKMSoftwareConfiguration*, VKMGeoFactory* factory, const std::array<VKMCurve*, 2>& curves,
    const std::array<VKMCrvLimits, 2>& limits, const std::array<int, 2>& orientations) {
  return VKMPGMCreateCurvesImprovement(factory, curves, limits, orientations);
}
