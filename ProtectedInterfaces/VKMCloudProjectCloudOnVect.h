#pragma once

#include "platform/math/VKMMathPoint.h"

/// The extent of a cloud along a line, computed by the constructor.
class VKM_EXPORT VKMCloudProjectCloudOnVect {
public:
  /// `points` holds three coordinates for each. The direction has any length.
  VKMCloudProjectCloudOnVect(const float* points, const int& count, const VKMMathPoint& origin,
                             const VKMMathVector& direction);

  /// The two extreme feet on the line. Both are the origin when there is no finite point.
  void GetResult(VKMMathPoint& low, VKMMathPoint& high) const;

private:
  VKMMathPoint _origin;
  VKMMathVector _direction;
  double _smallest = 0.0;
  double _largest = 0.0;
};
