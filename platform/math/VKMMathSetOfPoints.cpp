/*
 * Reads and overwrites points by index, with the offset check first because the vector's own `[]`
 * checks nothing.
 */
#include "platform/math/VKMMathSetOfPoints.h"

#include "platform/math/internal/CheckOffset.h"

const VKMMathPoint& VKMMathSetOfPoints::GetPoint(int index) const {
  vkm::CheckOffset(index, GetNumberOfPoints());
  return _points[index];
}

void VKMMathSetOfPoints::SetPoint(int index, const VKMMathPoint& point) {
  vkm::CheckOffset(index, GetNumberOfPoints());
  _points[index] = point;
}
