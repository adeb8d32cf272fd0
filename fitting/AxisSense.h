#pragma once

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathVector.h"

namespace vkm {

/// The sense that a fit gives a line or a normal follows the order and the rounding of the points.
/// The one kept has its component of largest magnitude positive, the first of equal ones, so that
/// every copy of a part placed alike gets the same answer.
inline VKMMathVector CanonicalSense(const VKMMathVector& direction) {
  const double components[] = {direction.x, direction.y, direction.z};
  const double* largest =
      std::ranges::max_element(components, {}, [](double c) { return std::abs(c); });
  return *largest < 0 ? -direction : direction;
}

}  // namespace vkm
