/*
 * Advises only the whole huge pages within a block.
 */
#include "platform/math/LargeArrays.h"

#include <memory>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace vkm {

void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // Moves `block` up to a boundary and shrinks `bytes` to match; fails when no whole page remains.
  if (std::align(kHugePage, kHugePage, block, bytes)) {
    madvise(block, bytes - bytes % kHugePage, MADV_HUGEPAGE);
  }
#endif
}

}  // namespace vkm
