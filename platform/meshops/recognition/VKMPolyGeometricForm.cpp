/*
 * Holds one elementary surface and measures signed distances and normals against it. The setters
 * funnel into Set, which either stores a complete valid form or leaves None, so the queries need
 * no checks of their own beyond the kind. Plane, cylinder, cone and sphere share a centre, an axis
 * and a cosine and sine, whose defaults of 1 and 0 let one formula serve the last three.
 */
#include "platform/meshops/recognition/VKMPolyGeometricForm.h"

#include <cmath>

namespace {

// A value that is not a number fails the first comparison, and infinity fails the second test.
bool IsRadius(double value) { return value > 0 && std::isfinite(value); }

/// The direction of `offset`, or a repeatable one across `axis` where it has none.
VKMMathVector Outward(const VKMMathVector& offset, const VKMMathVector& axis) {
  return offset.IsZero() ? axis.AnyPerpendicular() : offset.Normalized();
}

}  // namespace

// Builds a fresh form and assigns it whole, so rejected values leave None and nothing of an
// earlier kind survives, such as a cone's sine that would spoil the distance to a cylinder.
void VKMPolyGeometricForm::Set(Kind kind, const VKMMathPoint& center, const VKMMathVector& axis,
                               double radius) {
  VKMPolyGeometricForm form;
  const bool needsAxis = kind != Sphere && kind != Fillet;
  if (center.IsFinite() && axis.IsFinite() && !(needsAxis && axis.IsZero()) &&
      (kind == Plane || IsRadius(radius))) {
    form._kind = kind;
    form._center = center;
    form._axis = axis.Normalized();
    form._radius = radius;
  }
  *this = form;
}

void VKMPolyGeometricForm::SetPlane(const VKMMathPoint& point, const VKMMathVector& normal) {
  Set(Plane, point, normal, 0);
}

void VKMPolyGeometricForm::SetCylinder(const VKMMathPoint& point, const VKMMathVector& axis,
                                       double radius) {
  Set(Cylinder, point, axis, radius);
}

// Puts the larger circle first: radii of 2 and 5 swap the circles, so that the axis always points
// to the wide end.
void VKMPolyGeometricForm::SetCone(const VKMMathPoint& firstCenter,
                                   const VKMMathPoint& secondCenter, const VKMMathVector& axis,
                                   double firstRadius, double secondRadius) {
  if (firstRadius == secondRadius) return SetCylinder(firstCenter, axis, firstRadius);
  if (firstRadius < secondRadius) {
    return SetCone(secondCenter, firstCenter, axis, secondRadius, firstRadius);
  }
  const VKMMathVector rise = firstCenter - secondCenter;
  // A negative second radius, or one that is not a number, is turned into a zero axis, which Set
  // refuses. Coinciding centres are refused in the same way.
  Set(Cone, firstCenter, secondRadius >= 0 ? rise : VKMMathVector(), firstRadius);
  if (!IsCone()) return;
  _secondCenter = secondCenter;
  _secondRadius = secondRadius;
  // Circles of radii 5 and 2 that lie 4 apart have a slant of 5, hence a cosine of 0.8 and a sine
  // of 0.6.
  const double slant = std::hypot(rise.Norm(), firstRadius - secondRadius);
  _cosine = rise.Norm() / slant;
  _sine = (firstRadius - secondRadius) / slant;
}

void VKMPolyGeometricForm::SetSphere(const VKMMathPoint& center, double radius) {
  Set(Sphere, center, {}, radius);
}

void VKMPolyGeometricForm::SetTorus(const VKMMathPoint& center, const VKMMathVector& axis,
                                    double majorRadius, double minorRadius) {
  // Set sees just one radius, so a bad tube radius is passed on as a ring radius of 0 to have the
  // whole torus refused.
  Set(Torus, center, axis, IsRadius(minorRadius) ? majorRadius : 0);
  if (IsTorus()) _secondRadius = minorRadius;
}

void VKMPolyGeometricForm::SetFillet(double radius) { Set(Fillet, {}, {}, radius); }

// Answers a shared empty form when the kind differs, so the getters write all their outputs
// without branching.
const VKMPolyGeometricForm& VKMPolyGeometricForm::IfKind(Kind kind) const {
  static constexpr VKMPolyGeometricForm kNothing;
  return _kind == kind ? *this : kNothing;
}

void VKMPolyGeometricForm::GetPlaneParameters(VKMMathPoint& point, VKMMathVector& normal) const {
  const VKMPolyGeometricForm& form = IfKind(Plane);
  point = form._center;
  normal = form._axis;
}

void VKMPolyGeometricForm::GetCylinderParameters(VKMMathPoint& point, VKMMathVector& axis,
                                                 double& radius) const {
  const VKMPolyGeometricForm& form = IfKind(Cylinder);
  point = form._center;
  axis = form._axis;
  radius = form._radius;
}

void VKMPolyGeometricForm::GetConeParameters(VKMMathPoint& largeCenter, VKMMathPoint& smallCenter,
                                             VKMMathVector& axis, double& largeRadius,
                                             double& smallRadius) const {
  const VKMPolyGeometricForm& form = IfKind(Cone);
  largeCenter = form._center;
  smallCenter = form._secondCenter;
  axis = form._axis;
  largeRadius = form._radius;
  smallRadius = form._secondRadius;
}

void VKMPolyGeometricForm::GetSphereParameters(VKMMathPoint& center, double& radius) const {
  const VKMPolyGeometricForm& form = IfKind(Sphere);
  center = form._center;
  radius = form._radius;
}

void VKMPolyGeometricForm::GetTorusParameters(VKMMathPoint& center, VKMMathVector& axis,
                                              double& majorRadius, double& minorRadius) const {
  const VKMPolyGeometricForm& form = IfKind(Torus);
  center = form._center;
  axis = form._axis;
  majorRadius = form._radius;
  minorRadius = form._secondRadius;
}

void VKMPolyGeometricForm::GetFilletParameters(double& radius) const {
  radius = IfKind(Fillet)._radius;
}

double VKMPolyGeometricForm::SignedDistance(const VKMMathPoint& point) const {
  if (!IsSurface()) return VKMMathInfinite;
  const VKMMathVector offset = point - _center;
  const double height = Dot(offset, _axis);
  if (IsPlane()) return height;
  // A sphere's axis is zero, so this holds for it as it does for a cylinder.
  const double beyond = (offset - height * _axis).Norm() - _radius;
  // Measured from the circle of tube centres: with a ring of 10 and a tube of 2, a point level
  // with the centre and 13 from the axis is 1 outside.
  if (IsTorus()) return std::sqrt(beyond * beyond + height * height) - _secondRadius;
  // For the cone of radii 5 and 2 that lie 4 apart, a point on the small circle has a height of -4
  // and lies 3 within the large radius: -3 * 0.8 + 4 * 0.6 is 0.
  return beyond * _cosine - height * _sine;
}

VKMMathVector VKMPolyGeometricForm::NormalAt(const VKMMathPoint& point) const {
  // The axis is a plane's normal, and it is zero for None and for a fillet.
  if (!IsSurface() || IsPlane()) return _axis;
  const VKMMathVector offset = point - _center;
  const VKMMathVector radial = Outward(offset - Dot(offset, _axis) * _axis, _axis);
  // Points away from the nearest tube centre, which lies one ring radius out along the radial
  // direction.
  if (IsTorus()) return Outward(offset - _radius * radial, _axis);
  // The axis runs to the wide end, so the outward normal of a cone leans back towards the narrow
  // one.
  return _cosine * radial - _sine * _axis;
}
