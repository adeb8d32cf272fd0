#pragma once

#include <vector>

namespace vkm {

/// The item of a rank from 1, or an empty one out of range.
template <class Item>
Item AtRank(const std::vector<Item>& items, int rank) {
  return rank >= 1 && rank <= static_cast<int>(items.size()) ? items[rank - 1] : Item();
}

}  // namespace vkm
