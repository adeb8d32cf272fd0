/*
 * Checks vectors, points, the choice of a direction's sign and the reporting of bad tolerances,
 * mostly at the edges of double arithmetic. The inputs are chosen so that a plain formula would
 * overflow, underflow or lose its digits, and the expected values are known exactly or to within a
 * few roundings.
 */
#include <gtest/gtest.h>

#include "platform/math/Sense.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMTolerance.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"

namespace vkm::test {
namespace {

constexpr VKMMathVector kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1}, kZero;

TEST(Vector, NormalisesAtEveryScale) {
  // The smallest scale is the least positive double and the largest brings 4 * scale close to the
  // greatest, so squaring components would give zero or infinity.
  for (const double scale : {5e-324, 1e-200, 1.0, 1e200, 4e307}) {
    SCOPED_TRACE(scale);
    EXPECT_TRUE(Near((scale * VKMMathVector(3, 0, -4)).Normalized(), {0.6, 0, -0.8}, 1e-15));
    EXPECT_TRUE(Near((scale * VKMMathVector2D(3, -4)).Normalized(), {0.6, -0.8}, 1e-15));
    EXPECT_NEAR((scale * kX).GetAngleTo(scale * (kX + kY)), VKMPIBY4, 1e-15);
  }
  EXPECT_EQ(kZero.Normalized(), kZero);
  // A direction has no zero value, so it falls back to the x axis, unlike the vector above.
  EXPECT_EQ(VKMMathDirectionf(kZero).ToDouble(), kX);
  // 1e-60 is zero in float, so the length must be divided out before narrowing.
  EXPECT_EQ(VKMMathDirectionf(0, 1e-60, 0).ToDouble(), kY);
}

TEST(Vector, AnglesAreAccurateAndStayInRange) {
  // The cosine of such an angle rounds to 1, so an arc cosine would return zero.
  EXPECT_NEAR(kX.GetAngleTo({1, 1e-12, 0}), 1e-12, 1e-24);
  EXPECT_EQ(kZero.GetAngleTo({-1, -1, -1}), 0);
  EXPECT_DOUBLE_EQ(kX.AngleTo(-kX), 180);
  EXPECT_DOUBLE_EQ(kX.GetAngleTo(kY, kZ), VKMPIBY2);
  EXPECT_DOUBLE_EQ(kX.GetAngleTo(kY, -kZ), 3 * VKMPIBY2);
  // The angle is just below a full turn and would round up to it, which the range excludes.
  EXPECT_LT(kX.GetAngleTo({1, -1e-20, 0}, kZ), VKM2PI);
  EXPECT_TRUE(kX.IsParallel({-5, 1e-6, 0}));
  EXPECT_TRUE(kX.IsParallel(kZero));
  // Parallelism depends on the angle, not on length: the slope here is 2e-6, against the 2e-7
  // accepted above.
  EXPECT_FALSE((1e-9 * kX).IsParallel({1e-9, 2e-15, 0}));
}

TEST(Vector, PerpendicularsAndRotationsAreRightHanded) {
  Random random;
  for (int i = 0; i < 100; ++i) {
    const VKMMathVector axis = random.Vector(50);
    const VKMMathVector first = axis.AnyPerpendicular();
    EXPECT_NEAR(first.Norm(), 1, 1e-15);
    // A vector crossed with itself turned a quarter about the axis points along that axis only if
    // the turn is right-handed.
    EXPECT_TRUE(Near(Cross(first, first.Rotated(axis, VKMPIBY2)), axis.Normalized(), 1e-14));
  }
  EXPECT_EQ(kZ.AnyPerpendicular(), kX);
}

TEST(Vector, CurvatureOfACircleIgnoresSpeed) {
  // The cross product has length 6 * 18 = 108, and 108 / 6^3 = 0.5. The 5 along the velocity drops
  // out.
  EXPECT_DOUBLE_EQ(Curvature({0, 6, 0}, {-18, 5, 0}), 0.5);
  EXPECT_EQ(Curvature(kZero, kX), VKMMathInfinite);
}

TEST(Sense, TheLargestComponentIsPositiveAndRoundingBreaksNoTie) {
  const double half = std::sqrt(0.5);
  const struct {
    const char* name;
    VKMMathVector direction, kept;
  } cases[] = {
      {"largest negative", {0.6, -0.8, 0}, {-0.6, 0.8, 0}},
      {"largest positive", {-0.3, 0.1, 0.9}, {-0.3, 0.1, 0.9}},
      {"exact tie", {-half, half, 0}, {half, -half, 0}},
      // The second is larger by rounding only: the first still decides.
      {"tie within rounding", {-half, half * (1 + 1e-12), 0}, {half, -half * (1 + 1e-12), 0}},
      {"tie of the last two", {0.1, -0.7, 0.7}, {-0.1, 0.7, -0.7}},
      {"clear of the tie", {-half, half * (1 + 1e-4), 0}, {-half, half * (1 + 1e-4), 0}},
      {"zero", kZero, kZero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CanonicalSense(c.direction), c.kept);
    EXPECT_EQ(CanonicalSense(-c.direction), c.kept.IsZero() ? kZero : c.kept);
  }
}

TEST(Point, MixedPrecisionComputesInDouble) {
  const float xyz[] = {1, 2, 3};
  const VKMMathPointf single(xyz);
  // The extra 1e-12 survives in double but vanishes in float, so the difference is positive only
  // if the float operand is widened first.
  const VKMMathPoint wide(1 + 1e-12, 2, 3);
  EXPECT_GT((wide - single).x, 0);
  EXPECT_EQ(VKMMathPointf(wide), single);
  EXPECT_EQ(Lerp(wide, VKMMathPoint(single), 1), VKMMathPoint(xyz));
}

TEST(Tolerance, CountsAndReportsValuesThatAreNotPositive) {
  EXPECT_EQ(VKMGetDefaultTolerance().GetErrorCount(), 0);
  const VKMTolerance faulty({.resolution = -1, .modelSize = 0});
  EXPECT_EQ(faulty.GetErrorCount(), 2);
  // Capture starts after construction, so the message seen comes from reading the value, which is
  // returned unchanged.
  const CapturedOutput messages;
  EXPECT_EQ(faulty.GetResolution(), -1);
  EXPECT_NE(messages.Text(), "");
}

}  // namespace
}  // namespace vkm::test
