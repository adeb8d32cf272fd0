#include "surfacefit/powerfit/OutwardOrder.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vkm::powerfit {

std::vector<int> OutwardOrder(const float* xyz, int count) {
  std::vector<int> order(count > 0 ? count : 0);
  std::iota(order.begin(), order.end(), 0);
  if (order.empty()) return order;
  std::array<double, 3> centroid{};
  for (int i = 0; i < count; ++i)
    for (int axis = 0; axis < 3; ++axis) centroid[axis] += xyz[3 * i + axis];
  for (double& coordinate : centroid) coordinate /= count;
  std::vector<double> squares(count);
  for (int i = 0; i < count; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      const double offset = xyz[3 * i + axis] - centroid[axis];
      squares[i] += offset * offset;
    }
  }
  const auto coordinates = [&](int i) {
    return std::array{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
  };
  std::ranges::sort(order, [&](int a, int b) {
    if (squares[a] != squares[b]) return squares[a] < squares[b];
    if (coordinates(a) != coordinates(b)) return coordinates(a) < coordinates(b);
    return a < b;
  });
  return order;
}

}  // namespace vkm::powerfit
