#include "surfacefit/powerfit/OutwardOrder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace vkm::powerfit {
namespace {

bool IsFinite(const float* xyz, int i) {
  return std::isfinite(xyz[3 * i]) && std::isfinite(xyz[3 * i + 1]) &&
         std::isfinite(xyz[3 * i + 2]);
}

/// Where the finite points of `CoordinateOrder` end.
std::vector<int>::iterator FiniteEnd(std::vector<int>& order, const float* xyz) {
  return std::ranges::find_if(order, [&](int i) { return !IsFinite(xyz, i); });
}

}  // namespace

std::vector<int> CoordinateOrder(const float* xyz, int count) {
  std::vector<int> order(xyz && count > 0 ? count : 0);
  std::iota(order.begin(), order.end(), 0);
  const auto finiteEnd =
      std::ranges::stable_partition(order, [&](int i) { return IsFinite(xyz, i); }).begin();
  const auto coordinates = [&](int i) {
    return std::array{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
  };
  std::sort(order.begin(), finiteEnd, [&](int a, int b) {
    if (coordinates(a) != coordinates(b)) return coordinates(a) < coordinates(b);
    return a < b;
  });
  return order;
}

std::vector<int> OutwardOrder(const float* xyz, int count) {
  std::vector<int> order = CoordinateOrder(xyz, count);
  const auto finiteEnd = FiniteEnd(order, xyz);
  const auto finiteCount = finiteEnd - order.begin();
  if (finiteCount == 0) return order;
  std::array<double, 3> centroid{};
  for (auto i = order.begin(); i != finiteEnd; ++i)
    for (int axis = 0; axis < 3; ++axis) centroid[axis] += xyz[3 * *i + axis];
  for (double& coordinate : centroid) coordinate /= static_cast<double>(finiteCount);
  std::vector<double> squares(order.size());
  for (auto i = order.begin(); i != finiteEnd; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      const double offset = xyz[3 * *i + axis] - centroid[axis];
      squares[*i] += offset * offset;
    }
  }
  std::stable_sort(order.begin(), finiteEnd, [&](int a, int b) { return squares[a] < squares[b]; });
  return order;
}

}  // namespace vkm::powerfit
