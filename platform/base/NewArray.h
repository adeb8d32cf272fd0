#pragma once

#include <algorithm>
#include <vector>

namespace vkm {

/// Hands out the values in a new array, to free with `delete[]`, and answers their count. The array
/// is null when there is none.
template <class Value>
int HandOut(const std::vector<Value>& values, Value*& array) {
  array = values.empty() ? nullptr : new Value[values.size()];
  std::ranges::copy(values, array);
  return static_cast<int>(values.size());
}

}  // namespace vkm
