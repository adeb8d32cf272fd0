/*
 * Reports the limits of a box and tests it against a plane, checking emptiness separately because
 * the corner accessors answer zeros for an empty box.
 */
#include "platform/math/VKMMathBox.h"

#include "platform/math/VKMMathPlane.h"

bool VKMMathBox::GetLimits(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin,
                           double& zMax) const {
  const VKMMathPoint low = GetLow();
  const VKMMathPoint high = GetHigh();
  xMin = low.x;
  xMax = high.x;
  yMin = low.y;
  yMax = high.y;
  zMin = low.z;
  zMax = high.z;
  return !IsEmpty();
}

bool VKMMathBox::IsIntersecting(const VKMMathPlane& plane) const {
  if (IsEmpty()) return false;
  const VKMMathVector& normal = plane.GetNormal();
  // The corner farthest along the normal. A normal (1, -1, 0) gives 1, and flipping all three bits
  // gives the opposite corner, 6.
  const int highest = (normal.x > 0 ? 1 : 0) | (normal.y > 0 ? 2 : 0) | (normal.z > 0 ? 4 : 0);
  const int lowest = highest ^ 7;
  return plane.SignedDistanceTo(GetCorner(lowest)) <= 0 &&
         plane.SignedDistanceTo(GetCorner(highest)) >= 0;
}
