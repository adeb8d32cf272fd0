#pragma once

#include <vector>

#include "platform/math/VKMMathPoint2D.h"
#include "platform/math/VKMMathSetOfPointsND.h"

/// The points of a 2D set that lie inside a polygon, found by the constructor.
///
/// A point is inside when its segment to the exterior point crosses an odd number of edges, so one
/// on the border may go either way. Exhausted memory raises `VKMCloudOperError`. Copies are deep.
class VKM_EXPORT VKMCloudProjectCloudOnTrap {
public:
  /// The polygon's last vertex repeats its first, and `exterior` lies outside it. A null set, or a
  /// vertex or an exterior point that is not finite, leaves no point inside.
  VKMCloudProjectCloudOnTrap(const VKMMathSetOfPointsND* polygon,
                             const VKMMathSetOfPointsND* points, const VKMMathPoint2D& exterior);

  /// The indices, from 0 and rising, in an array that stays the object's; null for none.
  void GetResult(int& count, const int*& positions) const;

private:
  std::vector<int> _inside;
};
