#pragma once

#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/VKMFrFCompositeCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/model/VKMGeoFactory.h"

class VKMSoftwareConfiguration;

// The minimum distance operators. Each holds a reference on its geometry, and keeps what it has
// prepared from one run to the next. Asking for a result that no run has found raises a `VKMError`.

/// From a point to a curve: the global minimum within the limits, which are at first the curve's.
/// A minimum at an end has exactly that limit.
class VKM_EXPORT VKMIPGMDistanceMinPtCrv final : public vkm::RefCounted {
public:
  VKMIPGMDistanceMinPtCrv(VKMGeoFactory& factory, const VKMMathPoint& point, VKMCurve& curve);

  void SetLimits(const VKMCrvLimits& limits);

  /// A start only speeds the next run up.
  void SetPoint(const VKMMathPoint& point, std::optional<VKMCrvParam> start = std::nullopt);

  /// A point or limits that are not finite raise a `VKMError`.
  void Run();

  double GetDistance() const;
  VKMCrvParam GetParam() const;

  /// A new point in the factory, which the caller removes.
  VKMPointOnCurve* GetPointOnCurve() const;

private:
  VKMGeoFactory_var _factory;
  VKMCurve_var _curve;
  VKMCrvLimits _limits;
  VKMMathPoint _point;
  std::optional<double> _start;
  std::optional<vkm::CurveDistance> _prepared;
  std::optional<vkm::CurveFoot> _result;
};

/// Between two curves: the global minimum within their limits, which are at first the curves'. A
/// minimum at an end has exactly that limit. Parallel or overlapping pieces give one nearest pair.
class VKM_EXPORT VKMIPGMDistanceMinCrvCrv final : public vkm::RefCounted {
public:
  VKMIPGMDistanceMinCrvCrv(VKMCurve& first, VKMCurve& second);

  void SetLimits(const VKMCrvLimits& first, const VKMCrvLimits& second);

  /// Limits that are not finite raise a `VKMError`.
  void Run();

  double GetDistance() const;
  VKMCrvParam GetFirstParam() const;
  VKMCrvParam GetSecondParam() const;

private:
  VKMCurve_var _first;
  VKMCurve_var _second;
  VKMCrvLimits _firstLimits;
  VKMCrvLimits _secondLimits;
  std::optional<vkm::CurvePairFoot> _result;
};

/// From a point to a surface within limits, which are at first the surface's current ones. The seam
/// of a full period is no border.
class VKM_EXPORT VKMIPGMDistanceMinPtSur final : public vkm::RefCounted {
public:
  VKMIPGMDistanceMinPtSur(const VKMMathPoint& point, VKMSurface& surface);

  /// Limits that are not finite raise a `VKMError`.
  void SetLimits(const VKMSurLimits& limits);

  /// When set, a run that has a start only refines from it. Otherwise it finds the global minimum.
  void SetLocalSearch(bool local) { _local = local; }

  /// The start may lie periods off.
  void SetPoint(const VKMMathPoint& point, const std::optional<VKMSurParam>& start = std::nullopt);

  void Run();

  /// False before a run, and for a point that is not finite.
  bool HasResult() const { return _result.has_value(); }
  double GetDistance() const;
  VKMSurParam GetParam() const;

private:
  VKMSurface_var _surface;
  VKMSurLimits _limits;
  vkm::SurfaceDistance _prepared;
  VKMMathPoint _point;
  std::optional<VKMSurParam> _start;
  bool _local = false;
  std::optional<vkm::SurfaceFoot> _result;
};

/// The nearest point of a whole surface, within its current limits, and the unit normal there.
struct VKMSurfaceFoot {
  VKMMathPoint point;
  VKMMathVector normal;
};

/// Global search, as `VKMIPGMDistanceMinPtSur`. A point that is not finite raises a `VKMError`.
VKM_EXPORT VKMSurfaceFoot VKMNearestOnSurface(const VKMMathPoint& point, VKMSurface& surface);

/// From a point to a composite curve, which must outlive the operator. The caller deletes it.
class VKM_EXPORT VKMFrFDistanceMinPtCcv {
public:
  /// A null curve raises a `VKMError`.
  VKMFrFDistanceMinPtCcv(VKMGeoFactory* factory, const VKMFrFCompositeCurve* curve,
                         const VKMMathPoint& point);

  void SetPoint(const VKMMathPoint& point) { _point = point; }

  /// A point that is not finite raises a `VKMError`.
  void Run();

  double GetDistance() const;
  VKMCrvParam GetCCvParam() const;

private:
  vkm::CurveDistance _prepared;
  VKMMathPoint _point;
  std::optional<vkm::CurveFoot> _result;
};

/// Each answers a new operator, which the caller releases, or null for a null factory or geometry.
/// The configuration, `allSolutions` and the skill have no effect.
VKM_EXPORT VKMIPGMDistanceMinPtCrv* VKMPGMCreateDistanceMin(VKMGeoFactory* factory,
                                                            VKMSoftwareConfiguration* configuration,
                                                            const VKMMathPoint& point,
                                                            VKMCurve* curve, int skill = 1);
VKM_EXPORT VKMIPGMDistanceMinCrvCrv* VKMPGMCreateDistanceMin(
    VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration, VKMCurve* first,
    VKMCurve* second, int skill = 1);
VKM_EXPORT VKMIPGMDistanceMinPtSur* VKMPGMCreateDistanceMin(
    VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration, const VKMMathPoint& point,
    VKMSurface* surface, bool allSolutions = false, int skill = 1);
