/*
 * Grows a grid of points one at a time and, after each addition, compares its nearest point and
 * its points within a radius with a scan over all of them. The same run is repeated for cell sizes
 * that are tiny, huge, zero and NaN, since the cell size may not change an answer.
 */
#include "platform/math/PointGrid.h"

#include <gtest/gtest.h>

#include "tests/support/Random.h"

namespace vkm::test {
namespace {

std::optional<int> NearestOfAll(const PointGrid& grid, const VKMMathPoint& point, double radius) {
  std::optional<int> nearest;
  for (int index = 0; index < grid.Size(); ++index) {
    const double distance = point.DistanceTo(grid.Point(index));
    // The first candidate needs only to lie within the radius, later ones must be strictly nearer,
    // so ties go to the lowest index. A NaN distance fails both comparisons.
    if (nearest ? distance < point.DistanceTo(grid.Point(*nearest)) : distance <= radius) {
      nearest = index;
    }
  }
  return nearest;
}

TEST(PointGrid, EqualsBruteForceForAnyCellSizeAndRadius) {
  for (const double cellSize : {1e-300, 0.001, 0.3, 50.0, 0.0, double{NAN}}) {
    SCOPED_TRACE(cellSize);
    Random random;
    PointGrid grid(cellSize);
    // These two points take indices 0 and 1, which is why round r adds index r + 2.
    grid.Add({NAN, 0, 0});
    grid.Add({1e300, 0, 0});
    for (int round = 0; round < 400; ++round) {
      // Every fifth point repeats an earlier one, for the ties.
      const VKMMathPoint added = round % 5 == 4 ? grid.Point(round) : random.Point(3);
      ASSERT_EQ(grid.Add(added), round + 2);
      for (const double radius : {0.0, 0.002, 0.5, 4.0, 1e9}) {
        const VKMMathPoint query = added + random.Vector(std::min(radius, 10.0));
        ASSERT_EQ(grid.Nearest(query, radius), NearestOfAll(grid, query, radius));
        std::vector<int> within;
        for (int index = 0; index < grid.Size(); ++index) {
          if (query.DistanceTo(grid.Point(index)) <= radius) within.push_back(index);
        }
        ASSERT_EQ(grid.Within(query, radius), within);
      }
    }
    EXPECT_EQ(grid.Nearest({9, 9, 9}, INFINITY), NearestOfAll(grid, {9, 9, 9}, 100));
    EXPECT_FALSE(grid.Nearest({NAN, 0, 0}, 1));
    // A negative radius finds nothing, even at distance zero.
    EXPECT_FALSE(grid.Nearest(grid.Point(2), -1));
  }
}

}  // namespace
}  // namespace vkm::test
