#pragma once

#include <cmath>
#include <vector>

#include "platform/math/VKMMathPoint.h"

namespace vkm::test {

/// A level, counter-clockwise loop that repeats its first point. It has five arms, which reach
/// `starness` times the radius beyond it; 0 gives a circle.
inline std::vector<VKMMathPoint> ContourPoints(const VKMMathPoint& centre, double radius, int count,
                                               double starness) {
  std::vector<VKMMathPoint> points;
  for (int i = 0; i <= count; ++i) {
    const double angle = 0.1 + VKM2PI * (i % count) / count;
    const double reach = radius * (1 + starness * std::cos(5 * angle));
    points.push_back(centre + reach * VKMMathVector(std::cos(angle), std::sin(angle), 0));
  }
  return points;
}

inline constexpr VKMMathPoint kHillFoot(103, -71, 20);

/// Such loops over `kHillFoot`, at even heights h from 0 to 4 and with the radius 50 - 8 h.
inline std::vector<std::vector<VKMMathPoint>> HillContours(int levels, int count, double starness) {
  std::vector<std::vector<VKMMathPoint>> contours;
  for (int level = 0; level < levels; ++level) {
    const double height = 4.0 * level / (levels - 1);
    contours.push_back(
        ContourPoints(kHillFoot + VKMMathVector(0, 0, height), 50 - 8 * height, count, starness));
  }
  return contours;
}

}  // namespace vkm::test
