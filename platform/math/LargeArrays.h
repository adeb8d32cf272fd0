#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/VKMExport.h"

namespace vkm {

/// Asks the system, where it takes such advice, to back a block with huge pages.
VKM_EXPORT void AdviseHugePages(void* block, std::size_t bytes);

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

/// Also makes room for the first edits, of which the very first would otherwise copy the array.
template <class Value>
void ReserveWithSpare(std::vector<Value>& values, std::size_t size) {
  constexpr std::size_t kValuesPerSpare = 16;
  ReserveLarge(values, size + size / kValuesPerSpare);
}

template <class Value>
void ResizeWithSpare(std::vector<Value>& values, std::size_t size, const Value& filler = {}) {
  ReserveWithSpare(values, size);
  values.resize(size, filler);
}

}  // namespace vkm
