/*
 * Orders points from their centroid outwards. CoordinateOrder sorts the finite points by x, y and
 * z and puts the others last, by number. OutwardOrder sums the centroid along that order, so its
 * rounding does not depend on how the points are numbered, then sorts by square distance and keeps
 * the tail as it is.
 */
#include "surfacefit/powerfit/OutwardOrder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace vkm::powerfit {
namespace {

bool IsFinite(const float* xyz, int i) {
  return std::isfinite(xyz[3 * i]) && std::isfinite(xyz[3 * i + 1]) &&
         std::isfinite(xyz[3 * i + 2]);
}

}  // namespace

std::vector<int> CoordinateOrder(const float* xyz, int count) {
  if (!xyz || count <= 0) return {};
  // Sorted as keys of their own, which is much faster on large clouds than through the numbers.
  struct Key {
    float x, y, z;
    int number;
    bool operator<(const Key& other) const {
      // The number as last key puts repeated points in a fixed order, which std::sort alone does
      // not promise.
      return std::tie(x, y, z, number) < std::tie(other.x, other.y, other.z, other.number);
    }
  };
  std::vector<Key> keys;
  keys.reserve(count);
  std::vector<int> order;
  order.reserve(count);
  for (int i = 0; i < count; ++i) {
    // A NaN would break the strict ordering that std::sort requires, so only finite points become
    // keys.
    if (IsFinite(xyz, i)) keys.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], i});
  }
  std::sort(keys.begin(), keys.end());
  for (const Key& key : keys) order.push_back(key.number);
  for (int i = 0; i < count; ++i) {
    if (!IsFinite(xyz, i)) order.push_back(i);
  }
  return order;
}

std::vector<int> OutwardOrder(const float* xyz, int count) {
  std::vector<int> order = CoordinateOrder(xyz, count);
  const auto finiteCount =
      std::ranges::find_if(order, [&](int i) { return !IsFinite(xyz, i); }) - order.begin();
  // Empty input ends here too, and the division below never has a zero count.
  if (finiteCount == 0) return order;
  std::array<double, 3> centroid{};
  for (int k = 0; k < finiteCount; ++k)
    for (int axis = 0; axis < 3; ++axis) centroid[axis] += xyz[3 * order[k] + axis];
  for (double& coordinate : centroid) coordinate /= static_cast<double>(finiteCount);
  // Each point's square distance and its rank in the order of the coordinates.
  std::vector<std::pair<double, int>> keys(finiteCount);
  for (int k = 0; k < finiteCount; ++k) {
    double square = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const double offset = xyz[3 * order[k] + axis] - centroid[axis];
      square += offset * offset;
    }
    keys[k] = {square, k};
  }
  std::ranges::sort(keys);
  std::vector<int> outward(order.size());
  // For x of 0, 10 and 4 the coordinate order is 0, 2, 1 and the centroid about 4.67; square
  // distances of 21.8, 0.4 and 28.4 then give 2, 0, 1.
  for (int k = 0; k < finiteCount; ++k) outward[k] = order[keys[k].second];
  std::copy(order.begin() + finiteCount, order.end(), outward.begin() + finiteCount);
  return outward;
}

}  // namespace vkm::powerfit
