/*
 * Checks that HugePageAllocator starts large vector blocks on a 2 MiB boundary and that values
 * survive as a vector grows and shrinks across that size. A second test checks that
 * ResizeWithSpare reserves extra room that fills whole huge pages.
 */
#include "platform/math/LargeArrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

namespace vkm {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

TEST(HugePageAllocator, StartsLargeArraysOnAHugePageAndKeepsTheirValuesThroughGrowth) {
  std::vector<int, HugePageAllocator<int>> values(100);
  std::iota(values.begin(), values.end(), 0);
  for (const std::size_t count : {kHugePage / sizeof(int), 3 * kHugePage / sizeof(int) + 1}) {
    values.reserve(count);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHugePage, 0u);
  }
  values.resize(kHugePage);
  EXPECT_EQ(values[99], 99);
  values.shrink_to_fit();
  values.resize(10);
  values.shrink_to_fit();
  EXPECT_EQ(values.back(), 9);

  HugePageAllocator<double> allocator;
  // With a 64-bit size_t this asks for 2^64 - 8 bytes. That still fits, but rounding it up to a
  // whole huge page would wrap around to zero.
  EXPECT_THROW(allocator.allocate(std::numeric_limits<std::size_t>::max() / 8), std::bad_alloc);
}

TEST(HugePageAllocator, TakesTheRoomThatTheSpareHelpersMake) {
  std::vector<int, HugePageAllocator<int>> values{7};
  ResizeWithSpare(values, kHugePage / sizeof(int), -1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHugePage, 0u);
  EXPECT_GT(values.capacity(), values.size());
  EXPECT_EQ(values.front(), 7);
  EXPECT_EQ(values.back(), -1);
  EXPECT_EQ(HugePageAllocator<int>::BlockBytes(values.capacity()) % kHugePage, 0u);
}

}  // namespace
}  // namespace vkm
