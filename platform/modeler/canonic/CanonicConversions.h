#pragma once

#include "platform/base/VKMRef.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/VKMGeoFactory.h"

// Both operators make their result in the factory, where it outlives them. It is null until `Run`,
// and when no form lies within the tolerance. Its own limits cover the input.

/// Copies a line, a circle or an ellipse. Any other curve is tried as a line, then as a circle.
class VKM_EXPORT VKMConvertCurveToCanonic final : public vkm::RefCounted {
public:
  VKMConvertCurveToCanonic(VKMGeoFactory& factory, VKMCurve& curve, const VKMCrvLimits& limits)
      : _factory(&factory), _curve(&curve), _limits(limits), _tolerance(factory.GetResolution()) {}

  /// The resolution at first.
  void SetTolerance(double tolerance) { _tolerance = tolerance; }
  void Run();
  VKMCurve* GetResult() const { return _result; }

private:
  VKMGeoFactory_var _factory;
  VKMCurve_var _curve;
  VKMCrvLimits _limits;
  double _tolerance;
  VKMCurve* _result = nullptr;
};

/// Recognises a plane, within the surface's current limits. Its normal agrees with the surface's.
class VKM_EXPORT VKMSurfaceToCanonic final : public vkm::RefCounted {
public:
  VKMSurfaceToCanonic(VKMGeoFactory& factory, VKMSurface& surface, double tolerance)
      : _factory(&factory), _surface(&surface), _tolerance(tolerance) {}

  void Run();
  VKMSurface* GetResult() const { return _result; }

private:
  VKMGeoFactory_var _factory;
  VKMSurface_var _surface;
  double _tolerance;
  VKMSurface* _result = nullptr;
};

// Each answers a new operator, which the caller releases, or null for a null input.

inline VKMConvertCurveToCanonic* VKMPGMCreateConvertCurveToCanonic(VKMGeoFactory* factory,
                                                                   VKMCurve* curve,
                                                                   const VKMCrvLimits& limits) {
  return factory && curve ? new VKMConvertCurveToCanonic(*factory, *curve, limits) : nullptr;
}

inline VKMSurfaceToCanonic* VKMPGMCreateSurfaceToCanonic(VKMGeoFactory* factory,
                                                         VKMSurface* surface, double tolerance) {
  return factory && surface ? new VKMSurfaceToCanonic(*factory, *surface, tolerance) : nullptr;
}
