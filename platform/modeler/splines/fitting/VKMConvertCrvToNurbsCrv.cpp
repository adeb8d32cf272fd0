/*
 * Turns a curve over its own limits into a NURBS through ToNurbs, and keeps it for GetMultiForm
 * when the deviation is small enough.
 */
#include "platform/modeler/splines/fitting/VKMConvertCrvToNurbsCrv.h"

#include "platform/geometry/VKMCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/fitting/CurveFit.h"

int VKMConvertCrvToNurbsCrv::Run() {
  constexpr double kShareOfResolution = 0.1;
  _result.reset();
  if (!vkm::HasExtent(_curve.GetLimits())) return 1;
  const double tolerance = kShareOfResolution * _factory.GetResolution();
  const vkm::CurveFit fit = vkm::ToNurbs(_curve, _curve.GetLimits(), {tolerance});
  // A miss leaves no result, unlike in VKMCrvFittingToNurbsCrv: at a resolution of 0.001 the bound
  // is 0.0001, so a deviation of 0.0002 answers 1 and GetMultiForm then gives null.
  if (fit.deviation > tolerance) return 1;
  _result = fit.curve;
  return 0;
}

std::unique_ptr<VKMFrFNurbsMultiForm> VKMConvertCrvToNurbsCrv::GetMultiForm() const {
  return _result ? std::make_unique<VKMFrFNurbsMultiForm>(*_result) : nullptr;
}

VKMConvertCrvToNurbsCrv* VKMPGMCreateConvertCrvToNurbsCrv(VKMGeoFactory* factory,
                                                          const VKMCurve* curve, int) {
  return factory && curve ? new VKMConvertCrvToNurbsCrv(*factory, *curve) : nullptr;
}
