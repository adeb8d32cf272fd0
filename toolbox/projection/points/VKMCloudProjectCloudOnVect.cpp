/*
 * Finds the stretch of a line that a cloud covers, by projecting each point onto the normalized
 * direction and keeping the extreme signed distances from the origin.
 */
#include "VKMCloudProjectCloudOnVect.h"

#include <algorithm>
#include <utility>

VKMCloudProjectCloudOnVect::VKMCloudProjectCloudOnVect(const float* points, const int& count,
                                                       const VKMMathPoint& origin,
                                                       const VKMMathVector& direction)
    : _origin(origin), _direction(direction.IsFinite() ? direction.Normalized() : VKMMathVector()) {
  bool isFirst = true;
  for (int i = 0; points && i < count; ++i, points += 3) {
    const double along = Dot(_direction, VKMMathPoint(points) - origin);
    if (!std::isfinite(along)) continue;
    // The first finite distance sets both ends, so distances 3 and 7 give 3 to 7, not 0 to 7.
    if (std::exchange(isFirst, false)) _smallest = _largest = along;
    _smallest = std::min(_smallest, along);
    _largest = std::max(_largest, along);
  }
}

void VKMCloudProjectCloudOnVect::GetResult(VKMMathPoint& low, VKMMathPoint& high) const {
  low = _origin + _smallest * _direction;
  high = _origin + _largest * _direction;
}
