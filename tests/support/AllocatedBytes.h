#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's run-time library, whose headers are not always installed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vkm::test {

/// The bytes that the process has allocated and not yet freed. The address sanitizer keeps its own
/// heap, which the C library does not see.
inline long long AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

}  // namespace vkm::test
