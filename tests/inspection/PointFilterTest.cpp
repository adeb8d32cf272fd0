/*
 * Tests the separation of stray points from a dense cloud, by density and by distance, and the
 * search for a point's nearest neighbours in a pixelised cloud. Both need a preparing call first:
 * an estimate before filtering, a pixelisation before asking for neighbours. Results arrive in
 * arrays that the caller frees with delete[]. Neighbour answers are compared with distances sorted
 * over the whole cloud or with those of the same cloud elsewhere.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "VKMCldFilterPointsAlgo.h"
#include "VKMCldRepositAlgo3.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;

Points RandomPoints(int count, double reach) {
  Random random;
  Points points(count);
  for (VKMMathPoint& point : points) point = VKMMathPointf(random.Point(reach));
  return points;
}

/// Frees the array.
Points Taken(int count, double* xyz) {
  Points points = PointsOf(xyz, count);
  delete[] xyz;
  return points;
}

TEST(PointFilter, PartsADenseBlockFromIsolatedPoints) {
  const Points block = RandomPoints(800, 1);
  // The two points at x = 30 are only 0.1 apart, so even a close pair has to fall below the
  // density of 3. The last two try a huge and an infinite coordinate.
  const Points isolated{{-9, -9, -9}, {30, 0, 0}, {30, 0.1, 0}, {0, 1e30, 0}, {0, 0, INFINITY}};
  Points all = block;
  all.insert(all.begin() + 100, isolated.begin(), isolated.end());
  const ScopedFactory factory;
  VKMCldFilterPointsAlgo filter(nullptr, factory);
  filter.SetPoints(static_cast<int>(all.size()), Flattened(all).data());

  int keptCount = 0, droppedCount = 0;
  double *kept = nullptr, *dropped = nullptr;
  EXPECT_FALSE(filter.EstimateVoxels(0.0009));
  ASSERT_TRUE(filter.EstimateVoxels(1));
  filter.FilterByDensity(3, keptCount, kept, droppedCount, dropped);
  // The density filter may return the kept points in any order; the dropped ones, and both lists
  // of the distance filter, must keep the input order.
  EXPECT_TRUE(std::ranges::is_permutation(Taken(keptCount, kept), block));
  EXPECT_EQ(Taken(droppedCount, dropped), isolated);

  double unused = 0;
  ASSERT_TRUE(filter.EstimateMetrics(2, unused, unused, unused));
  filter.FilterByDistance(1, keptCount, kept, droppedCount, dropped);
  EXPECT_EQ(Taken(keptCount, kept), block);
  EXPECT_EQ(Taken(droppedCount, dropped), isolated);

  // The flattened array is a temporary that ends with this statement, so the filter needs its own
  // copy. No estimate follows for this single point, and kept still holds the freed address from
  // above, so each filter has to reset it to null.
  filter.SetPoints(1, Flattened(block).data());
  filter.FilterByDensity(1, keptCount, kept, droppedCount, dropped);
  EXPECT_TRUE(keptCount == 0 && !kept);
  filter.FilterByDistance(1, keptCount, kept, droppedCount, dropped);
  EXPECT_TRUE(keptCount == 0 && !kept);
}

TEST(PixelNeighbours, ComeByRisingDistanceFromThePointItself) {
  const ScopedFactory factory;
  // Point numbers start at 1, so number 2 is the point at z = 1. The distances from it are 2, 0, 7
  // and 1.5, and asking for three must give 2, 4, 1.
  const Points row{{0, 0, 3}, {0, 0, 1}, {0, 0, 8}, {0, 0, 2.5}};  // all in one pixel
  for (const Points& points : {RandomPoints(500, 10), row}) {
    VKMCldRepositAlgo3 search(MakeCloudBody(factory, points));
    int* numbers = nullptr;
    int count = 1;
    EXPECT_FALSE(search.GetNeighbours(2, count, numbers));
    ASSERT_TRUE(search.CloudPixelisation({0, 0, 1}));
    // Number 501 lies past the end of both clouds.
    EXPECT_FALSE(search.GetNeighbours(501, count, numbers));

    std::vector<double> all;
    for (const VKMMathPoint& point : points) all.push_back(point.DistanceTo(points[1]));
    std::ranges::sort(all);
    // count is both request and answer: asking for 1000 must bring it down to the size of the
    // cloud, with every point found.
    for (const int asked : {3, 1000}) {
      count = asked;
      ASSERT_TRUE(search.GetNeighbours(2, count, numbers));
      std::vector<double> found;
      for (int k = 0; k < count; ++k) found.push_back(points[numbers[k] - 1].DistanceTo(points[1]));
      EXPECT_EQ(numbers[0], 2);
      EXPECT_TRUE(asked == 3 ? count == 3 && std::ranges::is_sorted(found) : found == all);
    }
    delete[] numbers;
  }
  EXPECT_FALSE(VKMCldRepositAlgo3(nullptr).CloudPixelisation({}));
}

TEST(PixelNeighbours, AreTheNearestWhateverTheDirection) {
  // A point's nearest neighbours can lie in the next pixel while farther points fill its own; the
  // answer is that of a search through all points, along any direction.
  const ScopedFactory factory;
  const Points points = RandomPoints(600, 10);
  VKMCldRepositAlgo3 search(MakeCloudBody(factory, points));
  int* numbers = nullptr;
  const std::array<float, 3> directions[] = {{0, 0, 1}, {0.1F, 0.2F, 1}, {3, -1, 2}};
  for (const auto& [x, y, z] : directions) {
    SCOPED_TRACE(testing::Message() << x << ", " << y << ", " << z);
    ASSERT_TRUE(search.CloudPixelisation({x, y, z}));
    for (int point = 1; point <= std::ssize(points); point += 5) {
      int count = 12;
      ASSERT_TRUE(search.GetNeighbours(point, count, numbers));
      std::vector<double> all, found;
      for (const VKMMathPoint& other : points) all.push_back(other.DistanceTo(points[point - 1]));
      std::ranges::sort(all);
      for (int k = 0; k < count; ++k)
        found.push_back(points[numbers[k] - 1].DistanceTo(points[point - 1]));
      all.resize(count);
      // Compares distances rather than numbers, so points at practically the same distance may
      // swap places. The point itself is among the 12, at distance 0.
      EXPECT_TRUE(std::ranges::equal(found, all,
                                     [](double a, double b) { return std::abs(a - b) <= 1e-5; }))
          << "point " << point;
    }
  }
  delete[] numbers;
}

TEST(PixelNeighbours, AreThoseOfHomeAMillionAway) {
  // Rounded to floats a million away, points of a spacing of 0.4 would swap their ranks.
  const ScopedFactory factory;
  Random random;
  Points points;
  for (int i = 0; i < 30; ++i) {
    for (int j = 0; j < 30; ++j) points.emplace_back(0.4 * i, 0.4 * j, 0.1 * std::sin(i + 2.0 * j));
  }
  // On the regular grid several neighbours are equally far and could be ranked either way; the
  // jitter separates them, so that the lists of numbers can be compared exactly.
  for (VKMMathPoint& point : points) point += random.Vector(0.1);
  // Floats near 1e6 are 2^-4 = 0.0625 apart, coarse against a spacing of 0.4, while doubles there
  // still resolve about 1e-10.
  const VKMMathVector far(1e6, -7e5, 4e5);
  const auto neighbours = [&](const VKMMathVector& shift) {
    Points moved = points;
    for (VKMMathPoint& point : moved) point += shift;
    VKMCldRepositAlgo3 search(MakeCloudBody(factory, moved));
    EXPECT_TRUE(search.CloudPixelisation({0.1F, 0.2F, 1}));
    std::vector<std::vector<int>> all;
    int* numbers = nullptr;
    for (int point = 1; point <= std::ssize(points); point += 7) {
      int count = 8;
      EXPECT_TRUE(search.GetNeighbours(point, count, numbers));
      // Copied at once, because the next query reuses the same pointer.
      all.emplace_back(numbers, numbers + count);
    }
    delete[] numbers;
    return all;
  };
  EXPECT_EQ(neighbours(far), neighbours({}));
}

}  // namespace
}  // namespace vkm::test
