/*
 * Checks a neighbour search against a stable sort of all points by distance, then against three
 * points worked out by hand. Results are compared as lists of indices, so the order of the
 * neighbours counts as much as their choice. A search is built once over its points and then
 * answers both the query by count and the query by radius.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/NearestPoints.h"
#include "tests/support/Random.h"

namespace vkm::test {
namespace {

std::vector<int> Indices(const std::vector<NearestPoints::Neighbour>& neighbours) {
  std::vector<int> indices;
  for (const auto& neighbour : neighbours) indices.push_back(neighbour.index);
  return indices;
}

// Points on a small lattice repeat and tie all the time.
TEST(NearestPoints, EqualsASortByDistanceThenIndex) {
  Random random;
  const auto onLattice = [&] {
    return VKMMathPoint{1.0 * random.Integer(0, 6), 1.0 * random.Integer(0, 6),
                        1.0 * random.Integer(0, 6)};
  };
  std::vector<VKMMathPoint> points(400);
  std::ranges::generate(points, onLattice);
  const NearestPoints search(points);

  for (int trial = 0; trial < 40; ++trial) {
    // Odd trials ask from a lattice place, where many distances tie exactly.
    const VKMMathPoint query = trial % 2 ? onLattice() : random.Point(9);
    const auto distance = [&](int index) { return points[index].DistanceTo(query); };
    std::vector<int> sorted;
    for (int i = 0; i < std::ssize(points); ++i) sorted.push_back(i);
    // The indices start in ascending order and the sort is stable, so equal distances stay ordered
    // by index.
    std::ranges::stable_sort(sorted, {}, distance);

    const auto nearest = search.Nearest(query, 9);
    EXPECT_EQ(Indices(nearest), std::vector(sorted.begin(), sorted.begin() + 9));
    EXPECT_DOUBLE_EQ(nearest.back().distance, distance(sorted[8]));
    // Erasing keeps the order, and a point at exactly 2 stays in.
    std::erase_if(sorted, [&](int index) { return distance(index) > 2; });
    EXPECT_EQ(Indices(search.Within(query, 2)), sorted);
  }
}

TEST(NearestPoints, SkipsWhatIsNotFiniteAndAnswersWhatThereIs) {
  // The NaN point is never found but still uses up index 0, so the points at 5 and 1 answer as 1
  // and 2.
  const std::vector<float> xyz = {NAN, 0, 0, 5, 0, 0, 1, 0, 0};
  const NearestPoints search(xyz);
  EXPECT_EQ(Indices(search.Nearest({}, 10)), (std::vector{2, 1}));
  EXPECT_EQ(Indices(search.Within({1, 0, 0}, 0)), std::vector{2});
  EXPECT_TRUE(search.Nearest({}, 0).empty());
  EXPECT_TRUE(search.Nearest({NAN, 0, 0}, 1).empty());
  EXPECT_TRUE(NearestPoints(std::vector<VKMMathPoint>()).Nearest({}, 1).empty());
}

}  // namespace
}  // namespace vkm::test
