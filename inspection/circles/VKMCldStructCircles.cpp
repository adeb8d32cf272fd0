/*
 * Holds a circle in space as a radius, a centre, a normal and a generatrix, each stored as given,
 * with no check or scaling.
 */
#include "VKMCldStructCircles.h"

VKMCldStructCircles::VKMCldStructCircles(double radius, const VKMMathPoint& centre,
                                         const VKMMathVector& normal,
                                         const VKMMathVector& generatrix)
    : _radius(radius), _centre(centre), _normal(normal), _generatrix(generatrix) {}

void VKMCldStructCircles::SetCircle(double radius, const VKMMathPoint& centre,
                                    const VKMMathVector& normal, const VKMMathVector& generatrix) {
  _radius = radius;
  _centre = centre;
  _normal = normal;
  _generatrix = generatrix;
}

void VKMCldStructCircles::SetCircle(const VKMCldStructCircles& circle) {
  // Only these four values are copied; indices set earlier through SetIndices stay as they were.
  SetCircle(circle._radius, circle._centre, circle._normal, circle._generatrix);
}

void VKMCldStructCircles::SetCenter(const double* const centre) {
  // Null leaves the centre as it was.
  if (centre) _centre = VKMMathPoint(centre);
}
