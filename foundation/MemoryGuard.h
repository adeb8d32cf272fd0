#pragma once

#include <new>
#include <source_location>

#include "platform/base/VKMError.h"

namespace vkm {

/// Answers what `work` does, and turns exhausted memory into the library's own error.
template <class Work>
auto WithMemoryGuard(const Work& work,
                     std::source_location where = std::source_location::current()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    VKMError::Throw(InsufficientMemoryError(), where);
  }
}

}  // namespace vkm
