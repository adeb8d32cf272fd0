#pragma once

#include <algorithm>
#include <numeric>
#include <vector>

namespace vkm {

/// Sets of the numbers from 0 to a count, joined pair by pair, each known by its lowest member, so
/// that what is read from them never depends on the order of the joins.
class DisjointSets {
public:
  explicit DisjointSets(int count) : _parents(count) {
    std::iota(_parents.begin(), _parents.end(), 0);
  }

  /// The lowest member of the set that holds `item`.
  int Lowest(int item) {
    while (_parents[item] != item) item = _parents[item] = _parents[_parents[item]];
    return item;
  }

  /// Makes one set of the two that hold `first` and `second`.
  void Join(int first, int second) {
    const int one = Lowest(first);
    const int other = Lowest(second);
    _parents[std::max(one, other)] = std::min(one, other);
  }

private:
  std::vector<int> _parents;
};

}  // namespace vkm
