#include "tests/memory/FailingAllocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

namespace vkm::test {
namespace {

/// Whether `operator new` refuses the block; a block that it gives must have the alignment.
bool Refused(std::size_t bytes, std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
  const std::align_val_t aligned{alignment};
  try {
    void* block = ::operator new(bytes, aligned);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << bytes << " bytes";
    ::operator delete(block, aligned);
    return false;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

TEST(FailingAllocations, RefuseFromTheirSizeOnUntilTheirGuardEnds) {
  {
    const LargeAllocationsFail outer(4096);
    EXPECT_FALSE(Refused(4095));
    EXPECT_TRUE(Refused(4096, 64));
    EXPECT_EQ(::operator new(5000, std::nothrow), nullptr);
    {
      const LargeAllocationsFail inner(100);
      EXPECT_TRUE(Refused(100));
      EXPECT_FALSE(Refused(0, 256));
      EXPECT_EQ(inner.Failures(), 1);
    }
    EXPECT_FALSE(Refused(100));
    EXPECT_TRUE(Refused(4096));
    EXPECT_EQ(outer.Failures(), 4);
  }
  EXPECT_FALSE(Refused(1 << 20, 1 << 21));
  // A size that cannot be rounded up to its alignment is refused, not wrapped round to a small one.
  EXPECT_TRUE(Refused(std::numeric_limits<std::size_t>::max() - 8, 64));
}

}  // namespace
}  // namespace vkm::test
