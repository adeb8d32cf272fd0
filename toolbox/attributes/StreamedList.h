#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/VKMMathStream.h"

namespace vkm {

/// Reads a count and that many 32-bit values. The count is not trusted: nothing is reserved from
/// it, and a negative one counts as huge, so that a wrong one ends in the stream's own error.
inline std::vector<std::uint32_t> ReadCountedList(VKMMathStream& stream) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t left = stream.ReadULong(); left > 0; --left) {
    values.push_back(stream.ReadULong());
  }
  return values;
}

}  // namespace vkm
