#include "inspection/hull/InitialTetrahedron.h"

#include <cstdlib>
#include <utility>

#include "platform/math/Predicates.h"

namespace vkm {
namespace {

using Points = std::span<const VKMMathPoint>;
using Extremes = std::array<int, 6>;

/// The first points of largest and of smallest x, then y, then z.
Extremes AxisExtremes(Points points) {
  Extremes extremes{};
  for (int i = 0; i < std::ssize(points); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      int& highest = extremes[2 * axis];
      int& lowest = extremes[2 * axis + 1];
      if (points[i][axis] > points[highest][axis]) highest = i;
      if (points[i][axis] < points[lowest][axis]) lowest = i;
    }
  }
  return extremes;
}

/// The first extreme point of the largest positive measure, or any when none is positive.
template <class Measure>
int Largest(Points points, const Extremes& extremes, Measure measure) {
  int best = extremes[0];
  double largest = 0;
  for (const int index : extremes) {
    const double value = measure(points[index]);
    if (value > largest) {
      largest = value;
      best = index;
    }
  }
  return best;
}

/// Among the extreme points: the farthest pair, its largest triangle and that one's largest apex.
std::array<int, 4> WideCandidates(Points points) {
  const Extremes extremes = AxisExtremes(points);
  int first = extremes[0];
  int second = first;
  for (std::size_t i = 0; i < extremes.size(); ++i) {
    for (std::size_t j = i; j < extremes.size(); ++j) {
      if (points[extremes[i]].DistanceTo(points[extremes[j]]) >
          points[first].DistanceTo(points[second])) {
        first = extremes[i];
        second = extremes[j];
      }
    }
  }
  const VKMMathPoint& a = points[first];
  const VKMMathPoint& b = points[second];
  const int third = Largest(points, extremes, [&](auto& c) { return TriangleArea(a, b, c); });
  const VKMMathVector normal = TriangleCross(a, b, points[third]);
  const int fourth = Largest(points, extremes, [&](auto& d) { return Dot(normal, d - a); });
  return {first, second, third, fourth};
}

/// Keeps `index` if its point serves, else moves it to the first point that does.
template <class Test>
bool Settle(Points points, int& index, Test serves) {
  if (serves(points[index])) return true;
  for (index = 0; index < std::ssize(points); ++index) {
    if (serves(points[index])) return true;
  }
  return false;
}

}  // namespace

std::optional<std::array<int, 4>> FindInitialTetrahedron(Points points) {
  if (points.empty()) return std::nullopt;
  std::array<int, 4> corners = WideCandidates(points);
  const auto corner = [&](int k) { return points[corners[k]]; };
  const auto side = [&](auto& p) { return Orientation(corner(0), corner(1), corner(2), p); };

  const bool spansVolume =
      Settle(points, corners[1], [&](auto& p) { return p != corner(0); }) &&
      Settle(points, corners[2], [&](auto& p) { return !AreCollinear(corner(0), corner(1), p); }) &&
      Settle(points, corners[3], [&](auto& p) { return side(p) != 0; });
  if (!spansVolume) return std::nullopt;

  while (side(points[corners[3]]) < 0) {
    const int i = std::rand() % 4;
    const int j = std::rand() % 4;
    std::swap(corners[i], corners[j]);
  }
  return corners;
}

}  // namespace vkm
