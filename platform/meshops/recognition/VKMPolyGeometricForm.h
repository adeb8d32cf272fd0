#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

/// An elementary surface that was recognised, or nothing: a copyable value.
///
/// Axes and normals are stored as unit vectors. A setter whose values describe no surface (not
/// finite, a zero axis, a radius that is not positive) leaves the kind `None`. A parameter query
/// on a form of another kind gives zeros.
class VKM_EXPORT VKMPolyGeometricForm {
public:
  /// Segment attributes persist these values.
  enum Kind : int {
    None = 0,
    Plane = 2,
    Cylinder = 4,
    Cone = 5,
    Sphere = 6,
    Torus = 7,
    Fillet = 8
  };

  Kind GetType() const { return _kind; }
  bool IsPlane() const { return _kind == Plane; }
  bool IsCylinder() const { return _kind == Cylinder; }
  bool IsCone() const { return _kind == Cone; }
  bool IsSphere() const { return _kind == Sphere; }
  bool IsTorus() const { return _kind == Torus; }
  bool IsFillet() const { return _kind == Fillet; }
  /// One of the five surfaces: neither nothing nor a fillet, which has only a radius.
  bool IsSurface() const { return _kind != None && _kind != Fillet; }

  void SetPlane(const VKMMathPoint& point, const VKMMathVector& normal);
  void SetCylinder(const VKMMathPoint& point, const VKMMathVector& axis, double radius);
  /// Two circles in either order, one of which may have radius 0. The centres give the axis, so
  /// `axis` serves only when the radii are equal, which makes a cylinder.
  void SetCone(const VKMMathPoint& firstCenter, const VKMMathPoint& secondCenter,
               const VKMMathVector& axis, double firstRadius, double secondRadius);
  void SetSphere(const VKMMathPoint& center, double radius);
  /// `majorRadius` is that of the circle of tube centres. It may be the smaller of the two.
  void SetTorus(const VKMMathPoint& center, const VKMMathVector& axis, double majorRadius,
                double minorRadius);
  void SetFillet(double radius);

  void GetPlaneParameters(VKMMathPoint& point, VKMMathVector& normal) const;
  void GetCylinderParameters(VKMMathPoint& point, VKMMathVector& axis, double& radius) const;
  /// The larger circle comes first, and the axis runs from the small one to the large one.
  void GetConeParameters(VKMMathPoint& largeCenter, VKMMathPoint& smallCenter, VKMMathVector& axis,
                         double& largeRadius, double& smallRadius) const;
  void GetSphereParameters(VKMMathPoint& center, double& radius) const;
  void GetTorusParameters(VKMMathPoint& center, VKMMathVector& axis, double& majorRadius,
                          double& minorRadius) const;
  void GetFilletParameters(double& radius) const;

  /// The distance to the unbounded surface, positive on the side of a plane's normal and outside
  /// the other surfaces. A cone is measured to its generating line. `VKMMathInfinite` when the form
  /// is no surface.
  double SignedDistance(const VKMMathPoint& point) const;
  /// The unit direction in which that distance grows; zero when the form is no surface.
  VKMMathVector NormalAt(const VKMMathPoint& point) const;

private:
  void Set(Kind kind, const VKMMathPoint& center, const VKMMathVector& axis, double radius);
  const VKMPolyGeometricForm& IfKind(Kind kind) const;

  Kind _kind = None;
  VKMMathPoint _center;
  VKMMathPoint _secondCenter;
  VKMMathVector _axis;
  double _radius = 0;
  double _secondRadius = 0;
  double _cosine = 1;  // of a cone's half-angle
  double _sine = 0;
};
