#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "platform/base/VKMExport.h"

namespace vkm {

/// Asks the system, where it takes such advice, to back a block with huge pages.
VKM_EXPORT void AdviseHugePages(void* block, std::size_t bytes);

/// Memory for arrays that are read at random once they outgrow the caches, such as the buckets
/// of a hash table. A block of at least one huge page starts on a huge page and covers whole
/// ones, all advised, where `ReserveLarge` can advise only the huge pages that happen to lie
/// inside an ordinary block. Smaller blocks are ordinary ones.
template <class Value>
class HugePageAllocator {
public:
  static_assert(alignof(Value) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "a small block has the alignment of plain operator new");
  using value_type = Value;

  HugePageAllocator() = default;
  template <class Other>
  HugePageAllocator(const HugePageAllocator<Other>&) {}

  /// The bytes that a block of `count` values takes: whole huge pages for a large one.
  static std::size_t BlockBytes(std::size_t count) {
    if (count > (static_cast<std::size_t>(-1) - kHugePage) / sizeof(Value)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(Value);
    return bytes < kHugePage ? bytes : (bytes + kHugePage - 1) / kHugePage * kHugePage;
  }

  Value* allocate(std::size_t count) {
    const std::size_t bytes = BlockBytes(count);
    if (bytes < kHugePage) return static_cast<Value*>(::operator new(count * sizeof(Value)));
    void* block = ::operator new (bytes, std::align_val_t{kHugePage});
    AdviseHugePages(block, bytes);
    return static_cast<Value*>(block);
  }

  void deallocate(Value* block, std::size_t count) {
    if (BlockBytes(count) < kHugePage) {
      ::operator delete(block);
    } else {
      ::operator delete (block, std::align_val_t{kHugePage});
    }
  }

  template <class Other>
  bool operator==(const HugePageAllocator<Other>&) const {
    return true;
  }

private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
};

/// `reserve` for an array that may take many megabytes. On huge pages, filling it costs far fewer
/// page faults, and reading it at random far fewer address translations.
template <class Value>
void ReserveLarge(std::vector<Value>& values, std::size_t size) {
  if (size <= values.capacity()) return;
  std::vector<Value> larger;
  larger.reserve(size);
  AdviseHugePages(larger.data(), size * sizeof(Value));
  larger.assign(values.begin(), values.end());
  values.swap(larger);
}

/// For an array on huge pages, `reserve` alone: its allocator advises the whole block.
template <class Value>
void ReserveLarge(std::vector<Value, HugePageAllocator<Value>>& values, std::size_t size) {
  values.reserve(size);
}

/// Also makes room for the first edits, of which the very first would otherwise copy the array.
template <class Value, class Allocator>
void ReserveWithSpare(std::vector<Value, Allocator>& values, std::size_t size) {
  constexpr std::size_t kValuesPerSpare = 16;
  ReserveLarge(values, size + size / kValuesPerSpare);
}

template <class Value, class Allocator>
void ResizeWithSpare(std::vector<Value, Allocator>& values, std::size_t size,
                     const Value& filler = {}) {
  ReserveWithSpare(values, size);
  values.resize(size, filler);
}

}  // namespace vkm
