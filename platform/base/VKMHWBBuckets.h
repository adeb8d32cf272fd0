#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/base/VKMError.h"

/// A paged array: records count from 1 and live in blocks, so that growing moves none of them.
///
/// A block is allocated when it is first written, filled with `Record()`. A record inside the count
/// whose block is not allocated has no value. Copies are deep.
template <class Record>
class VKMHWBBuckets {
public:
  /// Empty, with blocks of 1024 records.
  VKMHWBBuckets() = default;
  VKMHWBBuckets(const VKMHWBBuckets&) = default;
  VKMHWBBuckets(VKMHWBBuckets&& other) noexcept { *this = std::move(other); }
  VKMHWBBuckets& operator=(const VKMHWBBuckets&) = default;
  VKMHWBBuckets& operator=(VKMHWBBuckets&& other) noexcept {
    _blocks = std::exchange(other._blocks, {});
    _count = std::exchange(other._count, 0);
    _shift = other._shift;
    return *this;
  }

  /// Empties the array and sets its blocks to 2^shift records; raises the index error unless the
  /// shift lies in 1..31. The two sizes of the block table are hints.
  void Init(int shift, int initialBlocks = 0, int /*tableGrowth*/ = 0) {
    vkm::CheckIndex(shift, kMaxShift);
    SetNbItems(0);
    _shift = shift;
    _blocks.reserve(std::max(initialBlocks, 0));
  }

  int NbItems() const { return _count; }

  /// Answers the new count.
  int Add(const Record& record) {
    Set(_count + 1, record);
    return _count;
  }
  /// Appends a contiguous run and answers the number of its first record. A run that would straddle
  /// two blocks starts the next one, and the records skipped count. Raises the index error unless
  /// `count` lies between 1 and the block size.
  int Add(int count, const Record* records) {
    vkm::CheckIndex(count, static_cast<int>(std::min<std::size_t>(BlockSize(), kMaxRun)));
    const std::size_t room = BlockSize() - SlotOf(_count + 1);
    const int first = _count + 1 + (std::cmp_greater(count, room) ? static_cast<int>(room) : 0);
    for (int i = 0; i < count; ++i) Set(first + i, records[i]);
    return first;
  }

  /// Null outside the count or where there is no value.
  const Record* Find(int number) const {
    if (number < 1 || number > _count || BlockOf(number) >= _blocks.size()) return nullptr;
    const std::vector<Record>& block = _blocks[BlockOf(number)];
    return block.empty() ? nullptr : &block[SlotOf(number)];
  }
  /// False, with `record` untouched, where `Find` gives null.
  bool Get(int number, Record& record) const {
    const Record* const found = Find(number);
    if (found) record = *found;
    return found != nullptr;
  }
  /// Raises the count to `number` if that lies beyond it, and the index error below 1.
  void Set(int number, const Record& record) {
    if (number < 1) vkm::ThrowIndexError(number, _count);
    Allocated(number) = record;
    _count = std::max(_count, number);
  }

  /// Both raise the index error outside the count. A record without a value reads as `Record()`.
  Record& operator[](int number) {
    vkm::CheckIndex(number, _count);
    return Allocated(number);
  }
  const Record& operator[](int number) const {
    static const Record kBlank{};
    vkm::CheckIndex(number, _count);
    const Record* const found = Find(number);
    return found ? *found : kBlank;
  }

  /// Growing allocates nothing. Shrinking frees the blocks past the end and blanks the rest.
  void SetNbItems(int count) {
    if (count <= 0) {
      _blocks.clear();
    } else if (count < _count && BlockOf(count) < _blocks.size()) {
      _blocks.resize(BlockOf(count) + 1);
      std::vector<Record>& last = _blocks.back();
      if (!last.empty()) std::fill(last.begin() + SlotOf(count) + 1, last.end(), Record());
    }
    _count = std::max(count, 0);
  }

  /// The records, counted from 0.
  std::vector<Record> ToVector() const {
    std::vector<Record> records;
    records.reserve(_count);
    for (int i = 0; i < _count; ++i) records.push_back((*this)[i + 1]);
    return records;
  }

  /// Size of the allocated blocks.
  std::size_t GetDynamicMemoryBytes() const {
    std::size_t records = 0;
    for (const std::vector<Record>& block : _blocks) records += block.size();
    return records * sizeof(Record);
  }

private:
  static constexpr int kDefaultShift = 10;
  static constexpr int kMaxShift = 31;
  static constexpr std::size_t kMaxRun = std::size_t{1} << 30;

  std::size_t BlockSize() const { return std::size_t{1} << _shift; }
  std::size_t BlockOf(int number) const { return static_cast<std::size_t>(number - 1) >> _shift; }
  std::size_t SlotOf(int number) const {
    return static_cast<std::size_t>(number - 1) & (BlockSize() - 1);
  }

  Record& Allocated(int number) {
    if (BlockOf(number) >= _blocks.size()) _blocks.resize(BlockOf(number) + 1);
    std::vector<Record>& block = _blocks[BlockOf(number)];
    if (block.empty()) block.resize(BlockSize());
    return block[SlotOf(number)];
  }

  std::vector<std::vector<Record>> _blocks;
  int _count = 0;
  int _shift = kDefaultShift;
};
