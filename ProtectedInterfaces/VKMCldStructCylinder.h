#pragma once

#include "platform/math/VKMMathPoint.h"

/// A cylinder, as the cylinder operators give it. All its values start at zero, and are stored as
/// given. An operator's result has a unit axis, or a zero one when it found no cylinder, and the
/// height of the least-squares `VKMCldCylinder` of the points.
class VKM_EXPORT VKMCldStructCylinder {
public:
  VKMCldStructCylinder() = default;
  /// The origin is a point of the axis.
  VKMCldStructCylinder(double radius, const VKMMathPoint& origin, const VKMMathVector& axis,
                       double height);

  void SetCylinder(double radius, const VKMMathPoint& origin, const VKMMathVector& axis,
                   double height);
  void SetCylinder(const VKMCldStructCylinder& cylinder) { *this = cylinder; }

  /// From three coordinates; null is ignored.
  void SetOrigine(const double* const origin);
  void SetOrigine(const VKMMathPoint& origin) { _origin = origin; }
  void SetRayon(double radius) { _radius = radius; }
  void SetHeight(double height) { _height = height; }

  double GetRayon() const { return _radius; }
  VKMMathVector GetAxis() const { return _axis; }
  VKMMathPoint GetOrigine() const { return _origin; }
  double GetHeight() const { return _height; }

private:
  double _radius = 0;
  VKMMathVector _axis;
  VKMMathPoint _origin;
  double _height = 0;
};
