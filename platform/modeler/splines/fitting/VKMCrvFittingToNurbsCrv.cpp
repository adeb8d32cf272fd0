/*
 * Runs ToNurbs with the caller's limits, tolerance, degree and segment count, and holds the fitted
 * curve and its deviation until GetResult or GetMultiForm makes an object of the curve. Run must
 * come first, as both answer null before it.
 */
#include "platform/modeler/splines/fitting/VKMCrvFittingToNurbsCrv.h"

#include <new>

#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/fitting/CurveFit.h"

int VKMCrvFittingToNurbsCrv::Run() {
  // Cleared before the checks, so that a run that fails does not leave the result of an earlier
  // one.
  _result.reset();
  _deviation = -1;
  if (!vkm::HasExtent(_limits)) return 1;
  if (_segmentCount > kMaxSegmentCount) return 2;
  const double tolerance = _tolerance > 0 ? _tolerance : _factory.GetResolution();
  try {
    const vkm::CurveFit fit = vkm::ToNurbs(_curve, _limits, {tolerance, _degree, _segmentCount});
    _result = fit.curve;
    // Set last: if memory runs out in the fit or in the copy above, the deviation is still -1 and
    // the result still empty.
    _deviation = fit.deviation;
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

VKMNurbsCurve* VKMCrvFittingToNurbsCrv::GetResult() const {
  return _result ? _factory.CreateNurbsCurve(*_result) : nullptr;
}

std::unique_ptr<VKMFrFNurbsMultiForm> VKMCrvFittingToNurbsCrv::GetMultiForm() const {
  return _result ? std::make_unique<VKMFrFNurbsMultiForm>(*_result) : nullptr;
}

VKMCrvFittingToNurbsCrv* VKMPGMCreateCrvFittingToNurbsCrv(VKMGeoFactory* factory,
                                                          const VKMSoftwareConfiguration*,
                                                          const VKMCurve* curve,
                                                          const VKMCrvLimits& limits,
                                                          double tolerance, int, int) {
  if (!factory || !curve) return nullptr;
  return new VKMCrvFittingToNurbsCrv(*factory, *curve, limits, tolerance);
}
