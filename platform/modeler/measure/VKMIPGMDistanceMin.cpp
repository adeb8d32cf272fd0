/*
 * Wraps the curve and surface distance searches as operators that are set up, run and then asked
 * for their result. Each run clears the old result before it searches, and the getters go through
 * one check that raises an error when there is none. The operators differ in what they keep
 * between runs: those that start from a point hold on to a prepared search, while the one between
 * two curves builds its searches anew. Null geometry is caught by the creating functions, or by an
 * error for the composite curve.
 */
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"

#include "platform/geometry/internal/Require.h"

namespace {

template <class Result>
const Result& Found(const std::optional<Result>& result) {
  vkm::Require(result.has_value(), "No run has found a minimum distance.");
  return *result;
}

// A function of its own so that the null check runs inside the initializer list, before the curve
// is dereferenced for its limits.
vkm::CurveDistance Prepared(const VKMFrFCompositeCurve* curve) {
  vkm::Require(curve != nullptr, "A distance needs its curve.");
  return {*curve, curve->GetLimits()};
}

}  // namespace

// The limits are copied here, so limits given to the curve later do not reach this operator.
VKMIPGMDistanceMinPtCrv::VKMIPGMDistanceMinPtCrv(VKMGeoFactory& factory, const VKMMathPoint& point,
                                                 VKMCurve& curve)
    : _factory(&factory), _curve(&curve), _limits(curve.GetLimits()), _point(point) {}

void VKMIPGMDistanceMinPtCrv::SetLimits(const VKMCrvLimits& limits) {
  // Only limits that really change discard the prepared search; the next run then builds it again.
  // The last result stays readable until that run.
  if (limits != _limits) _prepared.reset();
  _limits = limits;
}

void VKMIPGMDistanceMinPtCrv::SetPoint(const VKMMathPoint& point,
                                       std::optional<VKMCrvParam> start) {
  _point = point;
  // Replaced on each call, so leaving the start out also drops an earlier one.
  _start = start;
}

void VKMIPGMDistanceMinPtCrv::Run() {
  // Cleared first, so that a run that raises an error does not leave the answer for an earlier
  // point behind.
  _result.reset();
  if (!_prepared) _prepared.emplace(*_curve, _limits);
  _result = _prepared->To(_point, _start);
}

double VKMIPGMDistanceMinPtCrv::GetDistance() const { return Found(_result).distance; }
VKMCrvParam VKMIPGMDistanceMinPtCrv::GetParam() const { return Found(_result).parameter; }

VKMPointOnCurve* VKMIPGMDistanceMinPtCrv::GetPointOnCurve() const {
  // `GetParam` raises its error before the factory is called, so no point is created without a
  // result.
  return _factory->CreatePointOnCurve(&*_curve, GetParam());
}

VKMIPGMDistanceMinCrvCrv::VKMIPGMDistanceMinCrvCrv(VKMCurve& first, VKMCurve& second)
    : _first(&first),
      _second(&second),
      _firstLimits(first.GetLimits()),
      _secondLimits(second.GetLimits()) {}

void VKMIPGMDistanceMinCrvCrv::SetLimits(const VKMCrvLimits& first, const VKMCrvLimits& second) {
  _firstLimits = first;
  _secondLimits = second;
}

void VKMIPGMDistanceMinCrvCrv::Run() {
  _result.reset();
  // Both searches are temporaries of this run, which is why `SetLimits` has nothing to discard.
  _result =
      vkm::CurveDistance(*_first, _firstLimits).To(vkm::CurveDistance(*_second, _secondLimits));
}

double VKMIPGMDistanceMinCrvCrv::GetDistance() const { return Found(_result).distance; }
VKMCrvParam VKMIPGMDistanceMinCrvCrv::GetFirstParam() const {
  return Found(_result).firstParameter;
}
VKMCrvParam VKMIPGMDistanceMinCrvCrv::GetSecondParam() const {
  return Found(_result).secondParameter;
}

// `_prepared` is built from `_limits`, so `_limits` must stay declared before it in the class.
VKMIPGMDistanceMinPtSur::VKMIPGMDistanceMinPtSur(const VKMMathPoint& point, VKMSurface& surface)
    : _surface(&surface),
      _limits(surface.GetLimits()),
      _prepared(surface, _limits),
      _point(point) {}

void VKMIPGMDistanceMinPtSur::SetLimits(const VKMSurLimits& limits) {
  // Rebuilt at once, not at the next run. If the new limits raise an error, `_limits` is not yet
  // assigned and still agrees with `_prepared`.
  if (limits != _limits) _prepared = vkm::SurfaceDistance(*_surface, limits);
  _limits = limits;
}

void VKMIPGMDistanceMinPtSur::SetPoint(const VKMMathPoint& point,
                                       const std::optional<VKMSurParam>& start) {
  _point = point;
  _start = start;
}

void VKMIPGMDistanceMinPtSur::Run() {
  _result.reset();
  // A local search needs both the flag and a start. With the flag alone the search is global, and
  // without the flag a start is only handed to the global search.
  _result =
      _local && _start ? _prepared.Refine(_point, *_start) : _prepared.Nearest(_point, _start);
}

double VKMIPGMDistanceMinPtSur::GetDistance() const { return Found(_result).distance; }
VKMSurParam VKMIPGMDistanceMinPtSur::GetParam() const { return Found(_result).parameter; }

VKMSurfaceFoot VKMNearestOnSurface(const VKMMathPoint& point, VKMSurface& surface) {
  VKMIPGMDistanceMinPtSur search(point, surface);
  search.Run();
  // Raises the error when the search found nothing, so the surface is never evaluated at a missing
  // parameter.
  const VKMSurParam at = search.GetParam();
  return {surface.EvalPoint(at), surface.EvalNormal(at).Normalized()};
}

// The curve's limits are read once, here. Moving the point between runs keeps the prepared search.
VKMFrFDistanceMinPtCcv::VKMFrFDistanceMinPtCcv(VKMGeoFactory*, const VKMFrFCompositeCurve* curve,
                                               const VKMMathPoint& point)
    : _prepared(Prepared(curve)), _point(point) {}

void VKMFrFDistanceMinPtCcv::Run() {
  _result.reset();
  _result = _prepared.To(_point);
}

double VKMFrFDistanceMinPtCcv::GetDistance() const { return Found(_result).distance; }
VKMCrvParam VKMFrFDistanceMinPtCcv::GetCCvParam() const { return Found(_result).parameter; }

VKMIPGMDistanceMinPtCrv* VKMPGMCreateDistanceMin(VKMGeoFactory* factory, VKMSoftwareConfiguration*,
                                                 const VKMMathPoint& point, VKMCurve* curve, int) {
  return factory && curve ? new VKMIPGMDistanceMinPtCrv(*factory, point, *curve) : nullptr;
}

VKMIPGMDistanceMinCrvCrv* VKMPGMCreateDistanceMin(VKMGeoFactory* factory, VKMSoftwareConfiguration*,
                                                  VKMCurve* first, VKMCurve* second, int) {
  return factory && first && second ? new VKMIPGMDistanceMinCrvCrv(*first, *second) : nullptr;
}

VKMIPGMDistanceMinPtSur* VKMPGMCreateDistanceMin(VKMGeoFactory* factory, VKMSoftwareConfiguration*,
                                                 const VKMMathPoint& point, VKMSurface* surface,
                                                 bool, int) {
  return factory && surface ? new VKMIPGMDistanceMinPtSur(point, *surface) : nullptr;
}
