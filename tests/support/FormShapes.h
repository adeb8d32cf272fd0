#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"

// Point sets whose form errors are known.
namespace vkm::test {

/// A plate of 100 x 60 over z = 0 whose flatness is exactly `flatness`: three outer points at the
/// bottom, one at the top over the middle of their triangle, and `count` at random in between.
std::vector<VKMMathPoint> PlatePoints(double flatness, int count);

/// `count` points round the origin in z = 0, a multiple of three. Three of them, a third of a turn
/// apart, have the radius `contact`; the others have random radii from `low` to `high`.
std::vector<VKMMathPoint> RingPoints(int count, double contact, double low, double high);

}  // namespace vkm::test
