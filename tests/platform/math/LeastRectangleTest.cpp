#include "platform/math/LeastRectangle.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace vkm::test {
namespace {

std::vector<VKMMathPoint2D> Turned(std::vector<VKMMathPoint2D> points, double radians,
                                   const VKMMathVector2D& shift) {
  const double c = std::cos(radians), s = std::sin(radians);
  for (VKMMathPoint2D& p : points) p = VKMMathPoint2D(c * p.x - s * p.y, s * p.x + c * p.y) + shift;
  return points;
}

// Points on the sides, repeated points and points inside change nothing: the least rectangle of
// a square, a long rectangle and a regular hexagon (2 by sqrt(3)) is found in any turn, far from
// the origin too, with its centre, and its directions along the sides it lies on.
TEST(LeastRectangle, HoldsTurnedShapesWithPointsOnTheirSides) {
  const double root3 = std::sqrt(3.0);
  const struct {
    const char* name;
    std::vector<VKMMathPoint2D> points;
    double length, width;
  } cases[] = {
      {"square",
       {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0.5}, {0.3, 0.6}, {0, 0}},
       1,
       1},
      {"rectangle", {{-1.5, -0.5}, {1.5, -0.5}, {1.5, 0.5}, {-1.5, 0.5}, {0, 0.5}, {0, 0}}, 3, 1},
      {"hexagon",
       {{1, 0},
        {0.5, root3 / 2},
        {-0.5, root3 / 2},
        {-1, 0},
        {-0.5, -root3 / 2},
        {0.5, -root3 / 2}},
       2,
       root3},
  };
  for (const auto& c : cases) {
    for (const double turn : {0.0, 0.1, std::numbers::pi / 6, 1.0, 2.5}) {
      for (const VKMMathVector2D shift : {VKMMathVector2D(0, 0), VKMMathVector2D(1e4, -3e3)}) {
        SCOPED_TRACE(testing::Message() << c.name << ", turned " << turn << ", moved " << shift.x);
        const LeastRectangle found = FindLeastRectangle(Turned(c.points, turn, shift));
        ASSERT_TRUE(found.isValid);
        const double tolerance = 1e-9 * (1 + shift.Norm());
        const bool isAlong = std::abs(found.extents[0] - c.length) < tolerance;
        EXPECT_NEAR(found.extents[isAlong ? 0 : 1], c.length, tolerance);
        EXPECT_NEAR(found.extents[isAlong ? 1 : 0], c.width, tolerance);
        EXPECT_NEAR(Dot(found.directions[0], found.directions[1]), 0, 1e-15);
        EXPECT_NEAR(Cross(found.directions[0], found.directions[1]), 1, 1e-15);
        // Every point lies within the rectangle.
        for (const VKMMathPoint2D& p : Turned(c.points, turn, shift)) {
          for (int side = 0; side < 2; ++side) {
            EXPECT_LE(std::abs(Dot(p - found.center, found.directions[side])),
                      found.extents[side] / 2 + tolerance);
          }
        }
      }
    }
  }
}

// Degenerate sets: collinear points give the segment, one point (however repeated) a point, an
// empty set or a point that is not finite no rectangle at all.
TEST(LeastRectangle, AnswersDegenerateSets) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const LeastRectangle line = FindLeastRectangle(
      std::vector<VKMMathPoint2D>{{1, 1}, {3, 3}, {2, 2}, {1, 1}, {0, 0}, {3, 3}});
  ASSERT_TRUE(line.isValid);
  EXPECT_NEAR(line.extents[0], 3 * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(line.extents[1], 0);
  EXPECT_NEAR(std::abs(line.directions[0].x), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(line.center.x, 1.5, 1e-15);
  EXPECT_NEAR(line.center.y, 1.5, 1e-15);

  const LeastRectangle two = FindLeastRectangle(std::vector<VKMMathPoint2D>{{0, 0}, {0, 2}});
  ASSERT_TRUE(two.isValid);
  EXPECT_EQ(two.extents[0], 2);
  EXPECT_EQ(two.extents[1], 0);

  const LeastRectangle one = FindLeastRectangle(std::vector<VKMMathPoint2D>(5, {4, -2}));
  ASSERT_TRUE(one.isValid);
  EXPECT_EQ(one.extents[0], 0);
  EXPECT_EQ(one.extents[1], 0);
  EXPECT_EQ(one.center.x, 4);

  EXPECT_FALSE(FindLeastRectangle({}).isValid);
  EXPECT_FALSE(FindLeastRectangle(std::vector<VKMMathPoint2D>{{0, 0}, {1, 0}, {nan, 1}}).isValid);
  EXPECT_TRUE(ConvexHull2D({{0, 0}, {1, 0}, {0, std::numeric_limits<double>::infinity()}}).empty());
}

// The hull is exact: of points a single ulp off the line y = x, those on the line are dropped and
// those off it kept, as rounded determinants would not decide.
TEST(LeastRectangle, HullDecidesByExactOrientation) {
  const double ulp = std::ldexp(1.0, -53);
  const std::vector<VKMMathPoint2D> hull = ConvexHull2D(
      {{0, 0}, {0.5, 0.5}, {0.5 + ulp, 0.5 + 2 * ulp}, {0.75, 0.75 - ulp}, {1, 1}, {0.25, 0.25}});
  const std::vector<VKMMathPoint2D> expected = {
      {0, 0}, {0.75, 0.75 - ulp}, {1, 1}, {0.5 + ulp, 0.5 + 2 * ulp}};
  EXPECT_EQ(hull, expected);
}

}  // namespace
}  // namespace vkm::test
