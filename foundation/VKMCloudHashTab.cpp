#include "VKMCloudHashTab.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "platform/base/VKMError.h"

namespace {

constexpr int kMinBuckets = 32;
constexpr int kDefaultCells = 8;
constexpr const char* kSourceName = "VKMCloudHashTab";

int CheckedCount(std::int64_t count) {
  if (count > std::numeric_limits<int>::max())
    VKMError::Throw(vkm::InsufficientMemoryError(), kSourceName, __LINE__);
  return static_cast<int>(count);
}

int Grown(int count, int increment) {
  return CheckedCount(std::int64_t{count} + (increment > 0 ? increment : count));
}

template <class Allocation>
void Allocate(Allocation allocation) {
  try {
    allocation();
  } catch (const std::bad_alloc&) {
    VKMError::Throw(vkm::InsufficientMemoryError(), kSourceName, __LINE__);
  }
}

/// Sum and maximum of one count per chain, and the number of chains where it is positive.
struct ChainTally {
  int total = 0;
  int largest = 0;
  int chains = 0;

  void Add(int count) {
    total += count;
    largest = std::max(largest, count);
    if (count > 0) ++chains;
  }
};

}  // namespace

VKMCloudHashTab::VKMCloudHashTab() : VKMCloudHashTab(0, 0, 0) {}

VKMCloudHashTab::VKMCloudHashTab(int nbKeys, int nbCells, int cellsIncrement)
    : _cellsIncrement(cellsIncrement),
      _capacity(Grown(nbCells < 1 ? kDefaultCells : nbCells, cellsIncrement)) {
  const std::int64_t buckets = std::max(nbKeys, kMinBuckets);
  Rehash(CheckedCount(buckets + buckets % 2));
  // A caller who asks for many keys expects as many cells, and room that stays untouched is cheap.
  Reserve(std::max(_capacity, MaxKeys()));
  UpdateRoom();
}

VKMCloudHashTab::~VKMCloudHashTab() = default;

bool VKMCloudHashTab::Insert(const VKMCloudHTabCell* cell) {
  if (!cell) return false;
  const unsigned int key = cell->GetKey();
  Chain& chain = _chains[BucketOf(key)];
  const std::uint32_t bits = SummaryBits(key);
  if (MayHold(chain.summary, bits) || Size() >= _room) [[unlikely]]
    return InsertAfterWalk(cell, key);
  Append(chain, cell, key, bits);
  return true;
}

bool VKMCloudHashTab::InsertAfterWalk(const VKMCloudHTabCell* cell, unsigned int key) {
  const std::size_t bucket = BucketOf(key);
  const std::uint32_t bits = SummaryBits(key);
  if (MayHold(_chains[bucket].summary, bits) && Find(*cell, key).entry != kNoEntry) return false;

  // The capacity is only a count. The storage grows geometrically whatever the increment, which
  // keeps filling linear.
  const int capacity = Size() < _capacity ? _capacity : Grown(_capacity, _cellsIncrement);
  if (_entries.size() == _entries.capacity()) Reserve(2 * _entries.size());
  _capacity = capacity;
  UpdateRoom();
  Append(_chains[bucket], cell, key, bits);
  return true;
}

void VKMCloudHashTab::Append(Chain& chain, const VKMCloudHTabCell* cell, unsigned int key,
                             std::uint32_t bits) {
  const int entry = Size();
  _entries.push_back({key, chain.newest, cell});
  chain = {entry, chain.summary | bits};
}

VKMCloudHTabCell* VKMCloudHashTab::Locate(const VKMCloudHTabCell* probe) const {
  if (!probe) return nullptr;
  const unsigned int key = probe->GetKey();
  if (!MayHold(_chains[BucketOf(key)].summary, SummaryBits(key))) return nullptr;
  return CellAt(Find(*probe, key).entry);
}

VKMCloudHTabCell* VKMCloudHashTab::Remove(const VKMCloudHTabCell* cell) {
  if (!cell) return nullptr;
  const unsigned int key = cell->GetKey();
  const auto [previous, entry] = Find(*cell, key);
  if (entry == kNoEntry) return nullptr;

  LinkAfter(previous, key) = _entries[entry].next;
  Summarize(BucketOf(key));
  const int last = Size() - 1;
  if (entry != last) {
    LinkTo(last) = entry;
    _entries[entry] = _entries[last];
  }
  _entries.pop_back();
  _synonym = kNoEntry;
  return const_cast<VKMCloudHTabCell*>(cell);
}

void VKMCloudHashTab::RemoveAll() {
  std::ranges::fill(_chains, Chain{kNoEntry, 0});
  _entries.clear();
  _synonym = kNoEntry;
}

void VKMCloudHashTab::ApplyDelete() {
  // The block starts at the most derived object, which need not start with its cell part.
  for (int entry = 0; entry < Size(); ++entry)
    ::operator delete(dynamic_cast<void*>(CellAt(entry)));
  RemoveAll();
}

VKMCloudHTabCell* VKMCloudHashTab::Next(const VKMCloudHTabCell* cell) const {
  int next = 0;
  if (cell) {
    const int entry = Find(*cell, cell->GetKey()).entry;
    if (entry == kNoEntry) return nullptr;
    next = entry + 1;
  }
  return next < Size() ? CellAt(next) : nullptr;
}

VKMCloudHTabCell* VKMCloudHashTab::FirstSynonym(unsigned int key) {
  _synonym = FollowingWithKey(key, kNoEntry);
  return CellAt(_synonym);
}

VKMCloudHTabCell* VKMCloudHashTab::NextSynonym() {
  if (_synonym != kNoEntry) _synonym = FollowingWithKey(_entries[_synonym].key, _synonym);
  return CellAt(_synonym);
}

void VKMCloudHashTab::PrefetchHead(unsigned int key) const {
  __builtin_prefetch(&_chains[BucketOf(key)], 1);
}

void VKMCloudHashTab::PrefetchChain(unsigned int key) const {
  // The chain is in the cache by now when `PrefetchHead` came early enough; its newest entry,
  // which a key in the summary makes the insertion read, is not.
  const Chain& chain = _chains[BucketOf(key)];
  if (MayHold(chain.summary, SummaryBits(key))) __builtin_prefetch(&_entries.data()[chain.newest]);
}

void VKMCloudHashTab::IncrementTableKeys(int increment) { Rehash(Grown(MaxKeys(), increment)); }

int VKMCloudHashTab::StatCollisions(int& maxCollisions, int& collidingBuckets) const {
  ChainTally tally;
  std::vector<unsigned int> keys;
  for (const Chain& chain : _chains) {
    if (chain.newest == kNoEntry) continue;
    KeysOf(chain, keys);
    std::ranges::sort(keys);
    const auto distinctKeys = std::unique(keys.begin(), keys.end()) - keys.begin();
    tally.Add(static_cast<int>(distinctKeys) - 1);
  }
  maxCollisions = tally.largest;
  collidingBuckets = tally.chains;
  return tally.total;
}

int VKMCloudHashTab::StatSynonyms(int& maxSynonyms, int& synonymBuckets, int& emptyBuckets) const {
  ChainTally tally;
  std::vector<unsigned int> keys;
  for (const Chain& chain : _chains) {
    if (chain.newest == kNoEntry) continue;
    KeysOf(chain, keys);
    // The chain's first cell is the oldest, at the end of the walk.
    tally.Add(static_cast<int>(std::ranges::count(keys, keys.back())) - 1);
  }
  maxSynonyms = tally.largest;
  synonymBuckets = tally.chains;
  emptyBuckets = static_cast<int>(
      std::ranges::count_if(_chains, [](const Chain& chain) { return chain.newest == kNoEntry; }));
  return tally.total;
}

void VKMCloudHashTab::Dump() const {}

VKMCloudHashTab::ChainPosition VKMCloudHashTab::Find(const VKMCloudHTabCell& cell,
                                                     unsigned int key) const {
  // A stored cell always finds itself, even one that equals nothing, such as a NaN point.
  const auto matches = [&](const auto* stored) { return stored == &cell || cell.IsEqual(stored); };
  ChainPosition position{kNoEntry, _chains[BucketOf(key)].newest};
  while (position.entry != kNoEntry) {
    const HshBucket& stored = _entries[position.entry];
    if (stored.key == key && matches(stored.cell)) break;
    position = {position.entry, stored.next};
  }
  return position;
}

std::size_t VKMCloudHashTab::BucketOf(unsigned int key) const {
  // The remainder by a multiplication and the high half of a product (Lemire, Kaser and Kurz,
  // "Faster remainder by direct computation", 2019), exact for 32-bit keys and bucket counts. A
  // division would stand between each key and the load of its chain.
  const std::uint64_t fraction = _bucketReciprocal * key;
  const std::uint64_t count = _chains.size();
  return ((fraction >> 32) * count + (((fraction & 0xffffffffu) * count) >> 32)) >> 32;
}

std::uint32_t VKMCloudHashTab::SummaryBits(unsigned int key) {
  // The keys of one chain agree modulo the bucket count, so the bits come from the high half of a
  // product: the first depends on all of the key's bits, the second on all but the top five. A
  // chain of one key lets another through about once in 256 rather than once in 32 with one bit,
  // which spares most walks that would find no equal key; past about 16 keys a chain would be
  // better off with one bit, and only a table given far too few keys has such chains.
  constexpr unsigned int kGoldenMultiplier = 0x9e3779b1u;
  const unsigned int mixed = key * kGoldenMultiplier;
  return (std::uint32_t{1} << (mixed >> 27)) | (std::uint32_t{1} << ((mixed >> 22) & 31));
}

bool VKMCloudHashTab::MayHold(std::uint32_t summary, std::uint32_t bits) {
  return (summary & bits) == bits;
}

int VKMCloudHashTab::FollowingWithKey(unsigned int key, int after) const {
  // The walk runs from the newest entry back, so the last match before `after` is the one sought.
  int following = kNoEntry;
  for (int entry = _chains[BucketOf(key)].newest; entry != after && entry != kNoEntry;
       entry = _entries[entry].next) {
    if (_entries[entry].key == key) following = entry;
  }
  return following;
}

int& VKMCloudHashTab::LinkAfter(int previous, unsigned int key) {
  return previous == kNoEntry ? _chains[BucketOf(key)].newest : _entries[previous].next;
}

int& VKMCloudHashTab::LinkTo(int entry) {
  int* link = &LinkAfter(kNoEntry, _entries[entry].key);
  while (*link != entry) link = &_entries[*link].next;
  return *link;
}

void VKMCloudHashTab::Summarize(std::size_t bucket) {
  Chain& chain = _chains[bucket];
  chain.summary = 0;
  for (int entry = chain.newest; entry != kNoEntry; entry = _entries[entry].next) {
    chain.summary |= SummaryBits(_entries[entry].key);
  }
}

void VKMCloudHashTab::KeysOf(const Chain& chain, std::vector<unsigned int>& keys) const {
  keys.clear();
  for (int entry = chain.newest; entry != kNoEntry; entry = _entries[entry].next) {
    keys.push_back(_entries[entry].key);
  }
}

VKMCloudHTabCell* VKMCloudHashTab::CellAt(int entry) const {
  // The cells are the caller's, and go back to the caller as modifiable.
  return entry == kNoEntry ? nullptr : const_cast<VKMCloudHTabCell*>(_entries[entry].cell);
}

void VKMCloudHashTab::Reserve(std::size_t count) {
  Allocate([&] { _entries.reserve(count); });
}

void VKMCloudHashTab::UpdateRoom() {
  _room = static_cast<int>(std::min<std::size_t>(_capacity, _entries.capacity()));
}

void VKMCloudHashTab::Rehash(int bucketCount) {
  Allocate([&] { _chains = Array<Chain>(bucketCount, Chain{kNoEntry, 0}); });
  _bucketReciprocal = std::numeric_limits<std::uint64_t>::max() / _chains.size() + 1;
  // Linking the entries in storage order leaves every chain in storage order.
  for (int entry = 0; entry < Size(); ++entry) {
    const unsigned int key = _entries[entry].key;
    Chain& chain = _chains[BucketOf(key)];
    _entries[entry].next = std::exchange(chain.newest, entry);
    chain.summary |= SummaryBits(key);
  }
  _synonym = kNoEntry;
}
