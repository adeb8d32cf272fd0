/*
 * Fits a sphere to cloud points and bounds the patch grown on it, with offsets measured from the
 * centre. InitEquation sets centre and radius from sample points, RespectEquation and Deviation
 * measure against them, and two constraints limit the patch along the axis and along _secondAxis.
 * AxisUpdated has to follow a change of axis, since _secondAxis is derived from it.
 */
#include "VKMCldSphere.h"

#include <cmath>

#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

namespace {

constexpr int kNormalsPerHypothesis = 2;
constexpr int kPointsPerHypothesis = 4;

}  // namespace

VKMCldSphere::VKMCldSphere(VKMCldBody& body)
    : VKMCldPrimitive(body, kNormalsPerHypothesis, kPointsPerHypothesis) {
  DisableHypotheses();
  // A sphere has no axis of its own; this one merely fixes the frame for directions and extents.
  SetAxis(1, 0, 0);
}

bool VKMCldSphere::RespectEquation(const VKMMathVector& offset) const {
  // IsInBand takes the distance squared but the radius plain, which spares a square root.
  return IsInBand(offset.SquareNorm(), _radius);
}

double VKMCldSphere::Deviation(const VKMMathVector& offset) const {
  return std::abs(offset.Norm() - _radius);
}

void VKMCldSphere::ConvertDir(Direction direction, const VKMMathVector& offset,
                              VKMMathVector& growth) const {
  switch (direction) {
    case North:
      // The cross product is perpendicular to offset, hence tangent to the sphere, and vanishes
      // where offset is parallel to _secondAxis.
      growth = Cross(_secondAxis, offset);
      break;
    case South:
      growth = Cross(offset, _secondAxis);
      break;
    default:
      ConvertAxialDir(direction, offset, growth);
  }
}

bool VKMCldSphere::InitEquation(int count, double* xyz) {
  VKMPolyGeometricForm form;
  if (!Recognize(VKMPolyCanonicRecognizePolyFace::Sphere, count, xyz, _radius, 0, form) ||
      !form.IsSphere()) {
    return false;
  }
  VKMMathPoint center;
  form.GetSphereParameters(center, _radius);
  SetCenter(center);
  return true;
}

void VKMCldSphere::AxisUpdated() {
  Orthogonal(Axis(), _secondAxis);
  _secondAxis.Normalize();
}

void VKMCldSphere::SaveEquation() {
  VKMCldPrimitive::SaveEquation();
  // There is one slot, so a second save overwrites the first.
  _savedRadius = _radius;
}

void VKMCldSphere::LoadEquation() {
  VKMCldPrimitive::LoadEquation();
  _radius = _savedRadius;
}

bool VKMCldSphere::RespectNSCstr(const VKMMathVector& offset) const {
  return _alongAxis.Respect(offset, Axis());
}

void VKMCldSphere::ResetNSCstr(const VKMMathVector& offset) { _alongAxis.Reset(offset, Axis()); }

void VKMCldSphere::InitNSCstr(const VKMMathVector& offset) { _alongAxis.Init(offset, Axis()); }

bool VKMCldSphere::RespectEWCstr(const VKMMathVector& offset) const {
  return _alongSecondAxis.Respect(offset, _secondAxis);
}

void VKMCldSphere::ResetEWCstr(const VKMMathVector& offset) {
  _alongSecondAxis.Reset(offset, _secondAxis);
}

void VKMCldSphere::InitEWCstr(const VKMMathVector& offset) {
  _alongSecondAxis.Init(offset, _secondAxis);
}
