/*
 * Holds one NURBS curve as a plain value and edits it by replacing it with a newly computed one,
 * until it is turned into a curve of a factory.
 */
#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/splines/fitting/CurveFit.h"

VKMMathNurbsMultiForm::VKMMathNurbsMultiForm(const VKMSoftwareConfiguration*,
                                             const VKMNurbsCurve& curve, const VKMCrvLimits* limits,
                                             const VKMTolerance&)
    : _shape(curve.GetShape().Segment(limits ? *limits : curve.GetLimits())) {}

// A periodic shape is cut to its own range first; any other is copied as it is.
VKMMathNurbsMultiForm::VKMMathNurbsMultiForm(const vkm::NurbsCurveData& shape)
    : _shape(shape.GetPeriod() > 0 ? shape.Segment(shape.GetRange()) : shape) {}

VKMMathNurbsMultiForm::~VKMMathNurbsMultiForm() = default;

VKMMathPoint VKMMathNurbsMultiForm::Eval(const VKMKnotVector::ArcParameter& at) const {
  return _shape.EvalPoint(_shape.GetKnotVector().ValueAt(at));
}

void VKMMathNurbsMultiForm::ReLimit(double first, double second) {
  // The assignment happens after the cut has succeeded, so an error raised there leaves the old
  // shape in place.
  _shape = _shape.Segment({first, second});
}

VKMNurbsCurve* VKMMathNurbsMultiForm::ConvertToNurbsCurve(VKMGeoFactory* factory) const {
  return factory ? factory->CreateNurbsCurve(_shape) : nullptr;
}

void VKMFrFNurbsMultiForm::ChangeKnotVector(const VKMKnotVector& knots) {
  _shape = vkm::Reknotted(_shape, knots);
}
