/*
 * Puts the shape of a curve, copied at construction, on another knot vector through Reknotted. The
 * vector has to be set before Run, and Run called before GetResult.
 */
#include "platform/modeler/splines/fitting/VKMNurbsCurveTools.h"

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/splines/fitting/CurveFit.h"

// _knots is read from _source, which must therefore stay declared before it.
VKMNurbsCurveTools::VKMNurbsCurveTools(VKMGeoFactory& factory, const VKMNurbsCurve& curve)
    : _factory(factory),
      _source(curve.GetShape()),
      _limits(curve.GetLimits()),
      _knots(_source.GetKnotVector()) {}

int VKMNurbsCurveTools::Run() {
  _result = vkm::Reknotted(_source, _knots);
  return 0;
}

VKMNurbsCurve* VKMNurbsCurveTools::GetResult() const {
  if (!_result) return nullptr;
  VKMNurbsCurve* curve = _factory.CreateNurbsCurve(*_result);
  const VKMCrvLimits range = _result->GetRange();
  // Old limits 0 to 5 on knots from 2 to 8 become 2 to 5. Limits 0 to 1 both clamp to 2, and the
  // new curve then keeps the limits it was created with.
  const VKMCrvLimits limits(range.Clamp(_limits.GetLow()), range.Clamp(_limits.GetHigh()));
  if (limits.GetSpan() > 0) curve->SetLimits(limits);
  return curve;
}

VKMNurbsCurveTools* VKMPGMCreateNurbsCurveTools(VKMGeoFactory* factory,
                                                const VKMSoftwareConfiguration*,
                                                const VKMNurbsCurve* curve) {
  return factory && curve ? new VKMNurbsCurveTools(*factory, *curve) : nullptr;
}
