/*
 * Replaces the global `operator new` and `operator delete` with versions over `malloc`,
 * `aligned_alloc` and `free` that can be told to refuse large blocks. The throwing and `nothrow`
 * forms all end in `Allocate`, the one place that compares a size with the limit and counts
 * refusals. Limit and count are atomics shared by the whole process. A guard swaps its own limit
 * in, keeps the former one and puts it back when it ends.
 */
#include "tests/memory/FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// As a limit, the largest size refuses only a request for that very size, which no heap could
// meet.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
std::atomic<std::size_t> failingBytes{kNever};
// The count only grows. A guard reports the difference from its value at construction, so an outer
// guard also counts what an inner one refuses.
std::atomic<int> failures{0};

void* Allocate(std::size_t bytes, std::size_t alignment) {
  if (bytes >= failingBytes.load(std::memory_order_relaxed)) {
    failures.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  // `malloc(0)` may answer null, which would pass for a failure, while `new` of no bytes must give
  // a block.
  const std::size_t size = bytes == 0 ? 1 : bytes;
  // The forms without an alignment pass 0 and so always take this branch.
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(size);
  // `aligned_alloc` wants a multiple of the alignment, which a size near the top cannot round to.
  if (size > kNever - (alignment - 1)) return nullptr;
  // Rounds up to a multiple: 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t bytes, std::size_t alignment) {
  // As the standard `operator new` does, a failure asks the new-handler for memory before it
  // throws.
  for (;;) {
    // Each turn of the loop counts its own refusal, so one `new` may count several times if a
    // new-handler is installed.
    if (void* block = Allocate(bytes, alignment)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(std::size_t bytes, std::size_t alignment) noexcept {
  // A new-handler may itself throw `std::bad_alloc`; that too becomes null here.
  try {
    return AllocateOrThrow(bytes, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace vkm::test {

LargeAllocationsFail::LargeAllocationsFail(std::size_t bytes)
    : _failuresBefore(failures), _failingBefore(failingBytes.exchange(bytes)) {}

// Restores what the constructor found, so guards must end in the reverse order of their
// construction, as nested scopes do.
LargeAllocationsFail::~LargeAllocationsFail() { failingBytes = _failingBefore; }

int LargeAllocationsFail::Failures() const { return failures - _failuresBefore; }

}  // namespace vkm::test

void* operator new(std::size_t bytes) { return AllocateOrThrow(bytes, 0); }
void* operator new[](std::size_t bytes) { return AllocateOrThrow(bytes, 0); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  return AllocateOrThrow(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return AllocateOrThrow(bytes, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateOrNull(bytes, 0);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateOrNull(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrNull(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return AllocateOrNull(bytes, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
// The `nothrow` forms of `delete` run when a constructor throws inside a `new (std::nothrow)`
// expression.
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
