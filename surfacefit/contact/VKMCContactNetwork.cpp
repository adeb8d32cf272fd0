/*
 * Presents a curve, with a second curve that gives normals along it, as a contact condition that
 * can be queried by parameter for position, derivatives, tangent plane and tolerances. Both curves
 * are held by reference count from construction to destruction, and the geometric queries evaluate
 * coordinate functions that the constructor fetched once. Results go out through pointers, while
 * the returned int carries the status.
 */
#include "VKMCContactNetwork.h"

#include "platform/base/VKMError.h"
#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPlane.h"

namespace {

constexpr int kDone = 0, kMissing = 1;

}  // namespace

VKMCContactNetwork::VKMCContactNetwork(VKMCurve* curve, const VKMCrvLimits* limits,
                                       VKMCurve* normalCurve, unsigned char isGeometrical,
                                       short contactOrder, double toleranceG0, double toleranceG1)
    : _curve(curve),
      _normalCurve(normalCurve),
      _toleranceG0(toleranceG0),
      _toleranceG1(toleranceG1),
      _contactOrder(contactOrder),
      _isGeometrical(isGeometrical) {
  if (!_curve) VKMFatalError("AssertionFailed:NULL!=_C");
  if (!_normalCurve) VKMFatalError("AssertionFailed:NULL!=_CNormal");
  if (!limits) VKMFatalError("AssertionFailed:NULL!=iLim");
  _curve->AddRef();
  _normalCurve->AddRef();
  _low = limits->GetLow();
  _high = limits->GetHigh();
  _curveFunctions = _curve->GetCoordinateFunctions();
  _normalFunctions = _normalCurve->GetCoordinateFunctions();
}

VKMCContactNetwork::~VKMCContactNetwork() {
  // The coordinate functions are dropped first, while the curves they came from are still
  // referenced.
  _curveFunctions.reset();
  _normalFunctions.reset();
  for (VKMCurve** curve : {&_curve, &_normalCurve}) {
    if (*curve) (*curve)->Release();
    *curve = nullptr;
  }
}

int VKMCContactNetwork::Bounds(double* low, double* high) const {
  if (!low || !high) return kMissing;
  *low = _low;
  *high = _high;
  return kDone;
}

// Contact of one order includes the lower ones: with a contact order of 1, orders 0 and 1 answer 1
// and order 2 answers 0.
int VKMCContactNetwork::HasContact(short order, unsigned char* answer) const {
  if (!answer) return kMissing;
  *answer = order <= _contactOrder ? 1 : 0;
  return kDone;
}

int VKMCContactNetwork::IsGeometricalContact(short, unsigned char* answer) const {
  if (!answer) return kMissing;
  *answer = _isGeometrical;
  return kDone;
}

int VKMCContactNetwork::D0(double t, VKMMathPoint* point) {
  if (!point || !_curveFunctions) return kMissing;
  const Functions& f = *_curveFunctions;
  *point = VKMMathPoint(f[0].Eval(t), f[1].Eval(t), f[2].Eval(t));
  return kDone;
}

int VKMCContactNetwork::D0Derivative(int order, double t, VKMMathVector* derivative) {
  if (!derivative) return kMissing;
  // Order 0 is the position itself, written as a vector from the origin.
  if (order == 0) {
    VKMMathPoint point;
    D0(t, &point);
    *derivative = VKMMathVector(point.x, point.y, point.z);
    return kDone;
  }
  if (order != 1 && order != 2) return kDone;
  if (!_curveFunctions) return kMissing;
  const Functions& f = *_curveFunctions;
  *derivative = order == 1 ? VKMMathVector(f[0].EvalFirstDeriv(t), f[1].EvalFirstDeriv(t),
                                           f[2].EvalFirstDeriv(t))
                           : VKMMathVector(f[0].EvalSecondDeriv(t), f[1].EvalSecondDeriv(t),
                                           f[2].EvalSecondDeriv(t));
  return kDone;
}

int VKMCContactNetwork::D1(double t, VKMMathPoint* point, VKMMathVector* u, VKMMathVector* v) {
  if (!point || !u || !v || !_normalFunctions) return kNotProvided;
  D0(t, point);
  const Functions& n = *_normalFunctions;
  VKMMathVector normal = VKMMathVector(n[0].Eval(t), n[1].Eval(t), n[2].Eval(t)).Normalized();
  VKMMathVector tangent;
  D0Derivative(1, t, &tangent);
  tangent = tangent.Normalized();
  // The given normal need not be square to the curve, so its part along the tangent is taken out.
  // With tangent (1, 0, 0) and normal (0.6, 0, 0.8) the dot product is 0.6, which leaves (0, 0,
  // 0.8) and, normalized, (0, 0, 1).
  normal = (normal - Dot(tangent, normal) * tangent).Normalized();
  const VKMMathPlane plane(*point, normal);
  // Both directions come from the tangent plane alone; no derivative of a surface enters into
  // them.
  plane.GetDirections(*u, *v);
  return kDone;
}

int VKMCContactNetwork::D2(double, VKMMathPoint*, VKMMathVector*, VKMMathVector*, VKMMathVector*,
                           VKMMathVector*, VKMMathVector*) {
  return kNotProvided;
}

int VKMCContactNetwork::ToleranceG0(double, double* tolerance) const {
  if (!tolerance) return kMissing;
  *tolerance = _toleranceG0;
  return kDone;
}

int VKMCContactNetwork::ToleranceG1(double, double* tolerance) const {
  if (!tolerance) return kMissing;
  *tolerance = _toleranceG1;
  return kDone;
}

int VKMCContactNetwork::ToleranceG2(double, double*) const { return kNotProvided; }

void VKMCContactNetwork::SetToleranceG2(const double&) {}
