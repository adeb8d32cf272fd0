#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace vkm {

/// At most `limit` items, one from each of as many equal runs. The place in the run varies, since a
/// fixed stride can pick a single line out of a grid.
template <class Items>
std::vector<typename Items::value_type> EvenSubset(const Items& items, size_t limit) {
  if (items.size() <= limit) return {items.begin(), items.end()};
  std::vector<typename Items::value_type> subset;
  subset.reserve(limit);
  for (size_t i = 0; i < limit; ++i) {
    const size_t first = i * items.size() / limit;
    const size_t length = (i + 1) * items.size() / limit - first;
    const double turns = static_cast<double>(i) * std::numbers::phi;
    const double place = (turns - std::floor(turns)) * static_cast<double>(length);
    subset.push_back(items[first + static_cast<size_t>(place)]);
  }
  return subset;
}

}  // namespace vkm
