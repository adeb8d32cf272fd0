#include "platform/math/VKMMathBox.h"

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
