#pragma once

#include "platform/base/VKMError.h"

namespace vkm {

/// Raises the index error unless `offset` lies in 0..size - 1.
inline void CheckOffset(int offset, int size) {
  if (offset < 0 || offset >= size) VKMError::Throw(VKMHWBIndexOutOfRangeError(offset, 0, size));
}

}  // namespace vkm
