#pragma once

#include "platform/base/VKMError.h"

namespace vkm {

/// Raises the math input error unless the condition holds.
inline void Require(bool condition, const char* complaint,
                    std::source_location where = std::source_location::current()) {
  if (!condition) [[unlikely]]
    VKMError::Throw(VKMMathInputError(complaint), where);
}

}  // namespace vkm
