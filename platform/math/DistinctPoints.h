#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vkm {

/// Counts the points that differ in some coordinate, up to the number that a fit needs, at a cost
/// of that many exact comparisons a point at most. A point that is not finite equals no other.
template <class Point>
class DistinctPoints {
public:
  explicit DistinctPoints(std::size_t needed) : _needed(needed) {}

  void Add(const Point& point) {
    if (!IsEnough() && std::ranges::find(_found, point) == _found.end()) _found.push_back(point);
  }
  bool IsEnough() const { return _found.size() >= _needed; }

private:
  std::size_t _needed;
  std::vector<Point> _found;
};

/// Whether the points hold `needed` distinct ones.
template <class Points>
bool HasDistinctPoints(const Points& points, std::size_t needed) {
  DistinctPoints<std::ranges::range_value_t<Points>> distinct(needed);
  for (const auto& point : points) {
    if (distinct.IsEnough()) break;
    distinct.Add(point);
  }
  return distinct.IsEnough();
}

}  // namespace vkm
