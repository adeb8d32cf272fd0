/*
 * Checks the signs of orientation and collinearity tests where rounded arithmetic would fail: a
 * hair off a line, at extreme scales, and on input that is not finite. Flat and spatial forms are
 * fed the same configurations, so they must agree with one expected side.
 */
#include "platform/math/Predicates.h"

#include <gtest/gtest.h>

namespace vkm::test {
namespace {

// A point moved by single ulps about the line y = x, where rounded determinants give any sign.
TEST(Predicates, AreExactNextToALine) {
  // Doubles from 0.5 to 1 are spaced by this step, so each moved coordinate is exact. Scaling by a
  // power of two keeps it so, while products at those scales underflow or overflow.
  const double ulp = std::ldexp(1.0, -53);
  for (const double scale : {1.0, std::ldexp(1.0, -600), std::ldexp(1.0, 600)}) {
    const VKMMathPoint2D b(12 * scale, 12 * scale), c(24 * scale, 24 * scale);
    const auto lifted = [](const VKMMathPoint2D& p, double z) { return VKMMathPoint(p.x, p.y, z); };
    for (int i = 0; i < 40; ++i) {
      for (int j = 0; j < 40; ++j) {
        const VKMMathPoint2D a((0.5 + i * ulp) * scale, (0.5 + j * ulp) * scale);
        const int side = (j > i) - (j < i);
        ASSERT_EQ(Orientation(a, b, c), side);
        ASSERT_EQ(CrossSign(a, b, b, c), side);
        ASSERT_EQ(Orientation(lifted(a, 0.3), lifted(b, 0.7), lifted(c, 0.1), lifted(c, 5)), side);
        ASSERT_EQ(AreCollinear(lifted(a, a.x), lifted(b, b.x), lifted(c, c.x)), side == 0);
      }
    }
  }
}

TEST(Predicates, FollowTheRightHandRuleAndSurviveBadInput) {
  EXPECT_EQ(Orientation({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(Orientation({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}), -1);
  // In units of the smallest double this is 3 * 1 - 2 * 2 = -1.
  EXPECT_EQ(Orientation({0, 0}, {1.5e-323, 1e-323}, {1e-323, 5e-324}), -1);
  EXPECT_EQ(Orientation({0, 0}, {1e-310, 1e-300}, {1e-300, 1.1e-290}), 1);
  // The difference 2e308 overflows.
  EXPECT_EQ(Orientation({-1e308, -1e308}, {1e308, 1e308}, {0, 5e-324}), 1);
  EXPECT_EQ(Orientation({0, 0}, {NAN, 0}, {0, 1}), 0);
  EXPECT_EQ(Orientation({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, INFINITY}), 0);
}

}  // namespace
}  // namespace vkm::test
