#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/math/VKMMathVector.h"

namespace vkm {

/// Components closer than this share of the largest are taken as equal to it. A direction whose two
/// largest components differ by less lies within a microradian of their tie, a thousandth of a
/// millimetre over a metre and so below any resolution, yet far above the rounding with which a
/// direction is found from points, which must never decide the sense.
inline constexpr double kSenseTieShare = 1e-6;

/// Where the sense of a line or a normal is free, the one kept has its component of largest
/// magnitude positive, the first of those equal to it (within `kSenseTieShare` of it) deciding, so
/// that copies of a part placed alike get the same sense whatever the order and the rounding of
/// their points. A turn that makes another component the largest may reverse it. True for zero.
inline bool HasCanonicalSense(std::span<const double> components) {
  double largest = 0;
  for (const double component : components) largest = std::max(largest, std::abs(component));
  for (const double component : components) {
    if (std::abs(component) >= (1 - kSenseTieShare) * largest) return component >= 0;
  }
  return true;
}

/// The direction in the sense that `HasCanonicalSense` keeps.
inline VKMMathVector CanonicalSense(const VKMMathVector& direction) {
  const double components[] = {direction.x, direction.y, direction.z};
  return HasCanonicalSense(components) ? direction : -direction;
}

}  // namespace vkm
