#pragma once

#include <cstddef>

namespace vkm::test {

/// While one lives, every allocation through `operator new` of at least `bytes` throws
/// `std::bad_alloc`, and the `nothrow` forms answer null, as on a machine whose memory has run
/// out for large blocks only: small ones, such as those of the error that reports the failure,
/// still succeed. It holds for every thread. Guards nest: the innermost one decides, and its end
/// brings back the one around it. Only the executable that links FailingAllocations.cpp replaces
/// `operator new`.
class LargeAllocationsFail {
public:
  explicit LargeAllocationsFail(std::size_t bytes);
  ~LargeAllocationsFail();

  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;

  /// How many allocations failed since construction, on any thread.
  int Failures() const;

private:
  int _failuresBefore;
  std::size_t _failingBefore;
};

}  // namespace vkm::test
