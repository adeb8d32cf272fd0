/*
 * Holds a cylinder's radius, origin, axis and height, which SetCylinder replaces together by
 * assigning a newly built cylinder.
 */
#include "VKMCldStructCylinder.h"

VKMCldStructCylinder::VKMCldStructCylinder(double radius, const VKMMathPoint& origin,
                                           const VKMMathVector& axis, double height)
    : _radius(radius), _axis(axis), _origin(origin), _height(height) {}

void VKMCldStructCylinder::SetCylinder(double radius, const VKMMathPoint& origin,
                                       const VKMMathVector& axis, double height) {
  *this = VKMCldStructCylinder(radius, origin, axis, height);
}

// A null pointer leaves the current origin unchanged.
void VKMCldStructCylinder::SetOrigine(const double* const origin) {
  if (origin) _origin = VKMMathPoint(origin);
}
