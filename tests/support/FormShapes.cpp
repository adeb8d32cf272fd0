/*
 * Makes point sets by placing a few fixed points that settle the form error, then random ones that
 * stay within the bounds those set.
 */
#include "tests/support/FormShapes.h"

#include "tests/support/Random.h"

namespace vkm::test {

std::vector<VKMMathPoint> PlatePoints(double flatness, int count) {
  std::vector<VKMMathPoint> points{{0, 0, 0}, {100, 0, 0}, {50, 60, 0}, {50, 20, flatness}};
  Random random;
  for (int i = 0; i < count; ++i) {
    points.push_back(
        {random.Uniform(0, 100), random.Uniform(0, 60), flatness * random.Uniform(0.2, 0.8)});
  }
  return points;
}

std::vector<VKMMathPoint> RingPoints(int count, double contact, double low, double high) {
  std::vector<VKMMathPoint> points;
  Random random;
  for (int i = 0; i < count; ++i) {
    // `count` must be at least 3 here, or the remainder is by zero. With 12 points, numbers 0, 4
    // and 8 get `contact`; with 10, four points would.
    const double radius = i % (count / 3) == 0 ? contact : random.Uniform(low, high);
    const double angle = VKM2PI * i / count;
    points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
  }
  return points;
}

}  // namespace vkm::test
