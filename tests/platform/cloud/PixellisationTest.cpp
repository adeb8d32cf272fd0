/*
 * Checks a spatial partition and a filter that thins points. Searches must use true distances even
 * far outside the box, and thinning compares each point, in order, with those kept before it.
 */
#include <gtest/gtest.h>

#include "platform/cloud/VKMCldPixellisation.h"
#include "platform/cloud/VKMCloudFilterHomogenizeOper.h"

namespace {

TEST(Pixellisation, FindsTheNearestPointByTrueDistanceOutsideItsBox) {
  VKMCldPixellisation partition(0.001);
  partition.SetBoundingBox({0, 0, 0}, {1, 1, 1}, -1);
  const VKMMathPoint points[] = {{5000, 0, 0}, {NAN, 0, 0}, {-5000, 3, 4}};
  // The point with NaN makes the result positive, but the other points of the table are still
  // stored.
  EXPECT_GT(partition.AddTableOfPointsInPartition(points), 0);
  EXPECT_EQ(partition.AddPointInPartition({-5000, 0, 6}), 0);

  // The point at (-5000, 3, 4) is 5 away and the one at (-5000, 0, 6) is 6 away. The limit is
  // inclusive: 5 finds the nearer one and 4.9 finds nothing.
  EXPECT_EQ(partition.ExistePointInPartition({-5000, 0, 0}, 7), 2);
  EXPECT_EQ(partition.ExistePointInPartition({-5000, 0, 0}, 5), 2);
  EXPECT_FALSE(partition.ExistePointInPartition({-5000, 0, 0}, 4.9));
  EXPECT_EQ(partition.ExistePointInPartition({-5000, 0, 6.0005}, 0.001), 3);
}

TEST(Pixellisation, ThinsInOrderAgainstTheKeptPointsOnly) {
  VKMCldPixellisation partition(0.001);
  partition.AddPointInPartition({0, 0, 0});
  const VKMMathPoint points[] = {{0, 0, 0},   {0.75, 0, 0}, {1.5, 0, 0},
                                 {2.5, 0, 0}, {NAN, 0, 0},  {0, 0, 0}};
  // The point added earlier does not count, so the first entry stays. 0.75 is too close to 0, and
  // 2.5 stays because it is exactly 1.0 from 1.5.
  EXPECT_EQ(partition.Filtrage(points, 1.0), (std::vector{1, 0, 1, 1, 0, 0}));
  EXPECT_EQ(partition.Filtrage(points, 0.0), (std::vector{1, 1, 1, 1, 0, 1}));
}

TEST(HomogenizeFilter, KeepsAPointWhenNoKeptOneIsCloserThanTheCell) {
  // A point 0.75 from a dropped one but 1.5 from the kept one stays.
  const float xyz[] = {0, 0, 0, 0.75f, 0, 0, 1.5f, 0, 0, 2.4f, 0, 0, NAN, 0, 0, 0, 0, 1};
  VKMCloudFilterHomogenizeOper filter(6, xyz, nullptr, nullptr);
  EXPECT_TRUE(filter.GetResult().empty());
  filter.SetCellSize(1.0);
  EXPECT_EQ(filter.Run(), 0);
  // 2.4 is only 0.9 from the kept 1.5 and goes, while (0, 0, 1) is exactly one cell size from the
  // origin and stays.
  EXPECT_EQ(filter.GetResult(), (std::vector<bool>{true, false, true, false, false, true}));
  filter.SetCellSize(0.0);
  // Without a cell size nothing is thinned: the run returns 1 and even the NaN point is kept.
  EXPECT_EQ(filter.Run(), 1);
  EXPECT_EQ(filter.GetResult(), std::vector<bool>(6, true));
  VKMCloudFilterHomogenizeOper empty(3, nullptr, nullptr, nullptr);
  EXPECT_EQ(empty.Run(), 1);
  EXPECT_TRUE(empty.GetResult().empty());
}

}  // namespace
