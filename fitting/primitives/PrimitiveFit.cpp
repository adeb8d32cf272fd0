// The least-squares fit that the primitive models share.

#include "VKMCldPrimitive.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/math/Sense.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

using Recognizer = VKMPolyCanonicRecognizePolyFace;

VKMCldPrimitive::RecognizerSlot::RecognizerSlot() = default;
// A copy starts without a recognizer, so the first Recognize on a copied primitive builds its own
// instead of sharing the state of the other's fits.
VKMCldPrimitive::RecognizerSlot::RecognizerSlot(const RecognizerSlot&) {}
VKMCldPrimitive::RecognizerSlot::~RecognizerSlot() = default;

// A null or zero-length axis lifts the constraint. The old vector then stays in _fixed.axis, so
// hasAxis must be checked before it is read.
void VKMCldPrimitive::SetFixedAxis(const double* axis) {
  _fixed.hasAxis = axis && SqNorm(axis) > 0;
  if (_fixed.hasAxis) _fixed.axis = VKMMathVector(axis);
}

void VKMCldPrimitive::SetFixedRadius(double radius) {
  _fixed.radius = radius;
  _fixed.hasRadius = true;
}

// Null leaves an earlier fixed center in force, whereas a null axis in SetFixedAxis lifts that
// constraint.
void VKMCldPrimitive::SetFixeCenter(const double* center) {
  if (!center) return;
  _fixed.center = VKMMathPoint(center);
  _fixed.hasCenter = true;
}

bool VKMCldPrimitive::InitEquation(const VKMRawCollint& numbers) {
  if (numbers.IsEmpty()) return false;
  std::vector<double> xyz = _body->GetCoordinatesByNumber<double>(numbers.AsVector());
  return InitEquation(numbers.Size(), xyz.data());
}

// The first call builds the recognizer and forces the shape code on it; later calls reuse it. The
// form is filled even when the run fails, so a caller needs both a true result and the matching
// form type before it reads parameters.
bool VKMCldPrimitive::Recognize(int code, int count, const double* xyz, double radius,
                                double halfAngle, VKMPolyGeometricForm& form) {
  if (count < 1 || !xyz) return false;
  std::unique_ptr<Recognizer>& recognizer = _slot.recognizer;
  const bool isFirstFit = !recognizer;
  if (isFirstFit) {
    recognizer = std::make_unique<Recognizer>(count, xyz, nullptr, 1);
    recognizer->ForceDetection(code);
    recognizer->SetTolOnVertices(_distanceError);
  }

  int status = 0;
  if (HasFixedValueFor(code)) {
    status = RunWithFixedValues(code, count, xyz);
  } else if (isFirstFit) {
    status = recognizer->Run();
  } else {
    // A refit starts from the present center and axis. A sphere has no axis, so it passes a
    // default vector instead.
    const VKMMathVector axis = code == Recognizer::Sphere ? VKMMathVector() : _axis;
    double largestDistance = 0;
    double meanDistance = 0;
    status = recognizer->Run(code - 1, count, xyz, radius, 0, _center, halfAngle, axis,
                             _distanceError, largestDistance, meanDistance);
  }
  recognizer->GetType(form);
  return status == 0;
}

// An axis and its opposite describe the same shape, so the sign is settled here. With a fixed axis
// (0, 0, 1), a fitted (0, 0, -1) gives the dot product -1 and is returned as (0, 0, 1).
VKMMathVector VKMCldPrimitive::FittedSense(const VKMMathVector& axis) const {
  if (!_fixed.hasAxis) return vkm::CanonicalSense(axis);
  return Dot(axis, _fixed.axis) < 0 ? -axis : axis;
}

// Tells which fixed values divert a shape to the constrained run. A fixed center alone, for
// example, leaves a plane or a cone on the ordinary one.
bool VKMCldPrimitive::HasFixedValueFor(int code) const {
  switch (code) {
    case Recognizer::Plane:
      return _fixed.hasAxis;
    case Recognizer::Cylinder:
      return _fixed.hasAxis || _fixed.hasRadius || _fixed.hasCenter;
    case Recognizer::Sphere:
      return _fixed.hasRadius || _fixed.hasCenter;
    default:
      return _fixed.hasAxis || _fixed.hasRadius;
  }
}

// Dereferences the slot, so Recognize has to fill it before calling this.
int VKMCldPrimitive::RunWithFixedValues(int code, int count, const double* xyz) {
  Recognizer& recognizer = *_slot.recognizer;
  const VKMMathVector axis = _fixed.hasAxis ? _fixed.axis : VKMMathVector();
  const VKMMathPoint* center = _fixed.hasCenter ? &_fixed.center : nullptr;
  switch (code) {
    case Recognizer::Plane:
      return recognizer.Run_FixedConstraintsForPlane(count, xyz, axis);
    case Recognizer::Cylinder:
      return recognizer.Run_FixedConstraintsForCylinder(count, xyz, _distanceError, axis,
                                                        _fixed.radius, center);
    case Recognizer::Cone:
      return recognizer.Run_FixedConstraintsForCone(count, xyz, _distanceError, axis, 0, 0,
                                                    nullptr);
    case Recognizer::Sphere:
      return recognizer.Run_FixedConstraintsForSphere(count, xyz, _distanceError, _fixed.radius,
                                                      center);
    default:
      return recognizer.Run_FixedConstraintsForTorus(count, xyz, _distanceError, axis, 0, 0,
                                                     nullptr);
  }
}
