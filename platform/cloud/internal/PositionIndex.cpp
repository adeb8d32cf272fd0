/*
 * Finds the first position of a point number in an array over a run of numbers, or in a hash table
 * for numbers outside it. Further positions of a repeated number sit in a separate map, which has
 * no entry for a number listed once.
 */
#include "platform/cloud/internal/PositionIndex.h"

#include <algorithm>
#include <limits>

namespace vkm {
namespace {

/// The array is used while at least one in this many of its entries is.
constexpr int kSparsestRun = 8;

}  // namespace

PositionIndex::PositionIndex(std::span<const int> numbers) {
  int lowest = std::numeric_limits<int>::max();
  int highest = 0;
  for (const int number : numbers) {
    if (number == 0) continue;
    lowest = std::min(lowest, number);
    highest = std::max(highest, number);
  }
  // The numbers 10, 20, 33 span 23, and 23 / 8 = 2 is below 3, so an array of 24 is made. With 34
  // instead, 24 / 8 = 3 is not, and numbers beyond the first go to the hash table.
  if (highest > 0 && (highest - lowest) / kSparsestRun < std::ssize(numbers)) {
    _runStart = lowest;
    _run.resize(highest - lowest + 1);
  }
  int position = 0;
  for (const int number : numbers) Append(number, ++position);
}

bool PositionIndex::IsInRun(int number) const {
  return number >= _runStart && number - _runStart < std::ssize(_run);
}

int PositionIndex::First(int number) const {
  if (IsInRun(number)) return _run[number - _runStart];
  const auto found = _scattered.find(number);
  return found == _scattered.end() ? 0 : found->second;
}

std::span<const int> PositionIndex::Repeats(int number) const {
  const auto found = _repeats.find(number);
  return found == _repeats.end() ? std::span<const int>() : found->second;
}

int& PositionIndex::FirstSlot(int number) {
  if (_run.empty()) _runStart = number;
  // The run grows only by the number right after it. One already in the hash table stays there,
  // because a new slot holding 0 would hide its position.
  if (number - _runStart == std::ssize(_run) && !_scattered.contains(number)) _run.push_back(0);
  return IsInRun(number) ? _run[number - _runStart] : _scattered[number];
}

void PositionIndex::Append(int number, int position) {
  if (number == 0) return;
  int& first = FirstSlot(number);
  if (first == 0) {
    first = position;
  } else {
    _repeats[number].push_back(position);
  }
}

void PositionIndex::Remove(int number, int position) {
  if (number == 0) return;
  int& first = FirstSlot(number);
  const auto found = _repeats.find(number);
  if (found == _repeats.end()) {
    first = 0;
    return;
  }
  std::vector<int>& repeats = found->second;
  // The lowest repeat becomes the first position and is then erased from the repeats: removing 2
  // from 2, 5, 9 leaves 5 as first and 9 as repeat.
  if (first == position) position = first = repeats.front();
  std::erase(repeats, position);
  if (repeats.empty()) _repeats.erase(found);
}

}  // namespace vkm
