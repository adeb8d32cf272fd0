#pragma once

#include "platform/base/VKMError.h"

namespace vkm {

/// The entry of a list that counts from 0. A position outside it raises the index error.
template <class List>
auto& At(List& list, int position) {
  const int size = static_cast<int>(list.size());
  if (position < 0 || position >= size) {
    VKMError::Throw(VKMHWBIndexOutOfRangeError(position, 0, size));
  }
  return list[position];
}

}  // namespace vkm
