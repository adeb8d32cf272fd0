#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VKMCloudHTabCell.h"
#include "platform/math/LargeArrays.h"

/// Chained hash table of pointers to the caller's cells, no two of them equal.
///
/// A cell lies in the chain of its key modulo the bucket count. Inserting never rehashes, so the
/// number of keys given at construction decides the speed. The storage order is the insertion
/// order, except that a removal moves the last cell into the freed place.
///
/// When the table cannot grow it stays as it was and raises the insufficient-memory
/// `VKMCloudOperError`. Other bad input answers false or null.
class VKM_EXPORT VKMCloudHashTab {
public:
  /// 32 buckets and room for 16 cells.
  VKMCloudHashTab();

  /// Makes `nbKeys` buckets, rounded up to an even number and at least 32. The capacity is
  /// `nbCells` (8 when below 1) after one growth; a growth adds `cellsIncrement`, or doubles when
  /// that is below 1.
  VKMCloudHashTab(int nbKeys, int nbCells, int cellsIncrement);

  /// Leaves the cells alone.
  ~VKMCloudHashTab();

  VKMCloudHashTab(const VKMCloudHashTab&) = delete;
  VKMCloudHashTab& operator=(const VKMCloudHashTab&) = delete;

  /// False for null, or when an equal cell is stored.
  bool Insert(const VKMCloudHTabCell* cell);

  /// The stored cell equal to `probe`, or null.
  VKMCloudHTabCell* Locate(const VKMCloudHTabCell* probe) const;

  /// Takes out the stored cell equal to `cell`, without freeing it, and answers `cell` itself; null
  /// when there is none. A removal ends the synonym walk.
  VKMCloudHTabCell* Remove(const VKMCloudHTabCell* cell);

  /// Empties the table and leaves the cells alone.
  void RemoveAll();

  /// Frees every stored cell as plain memory, then empties the table. No destructor runs: the cells
  /// must come from plain `new` and own nothing.
  void ApplyDelete();

  /// The cell after `cell` in storage order, the first one for null. Null at the end, or when no
  /// equal cell is stored.
  VKMCloudHTabCell* Next(const VKMCloudHTabCell* cell) const;

  /// Walk the stored cells whose key is `key`; null at the end.
  VKMCloudHTabCell* FirstSynonym(unsigned int key);
  VKMCloudHTabCell* NextSynonym();

  /// Hints for a caller that knows its next keys, which change nothing. Once the table outgrows
  /// the cache, inserting or locating a cell that may be stored waits on the memory of its chain,
  /// one load after the other. `PrefetchHead(key)` some insertions ahead, then `PrefetchChain(key)`
  /// a few insertions ahead, start those loads early, so that the waits overlap.
  void PrefetchHead(unsigned int key) const;
  void PrefetchChain(unsigned int key) const;

  /// Adds `increment` buckets, or doubles their number when it is below 1, and rehashes.
  void IncrementTableKeys(int increment);

  int Size() const { return static_cast<int>(_entries.size()); }
  int MaxCells() const { return _capacity; }
  int MaxKeys() const { return static_cast<int>(_chains.size()); }

  /// Counts, in each chain, the distinct keys other than that of its first cell. Answers the total.
  int StatCollisions(int& maxCollisions, int& collidingBuckets) const;

  /// Counts, in each chain, the further cells with the key of its first cell. Answers the total.
  int StatSynonyms(int& maxSynonyms, int& synonymBuckets, int& emptyBuckets) const;

  /// Has no visible effect.
  void Dump() const;

private:
  static constexpr int kNoEntry = -1;

  /// A chain is linked from its last entry back to its first: `next` is the entry before it in
  /// the chain. The cell lies beside its key, so that a key found equal leads to the cell with no
  /// further wait.
  struct HshBucket {
    unsigned int key;
    int next;
    const VKMCloudHTabCell* cell;
  };

  /// A chain: its newest entry and a summary, two bits for each key it holds.
  struct Chain {
    int newest;
    std::uint32_t summary;
  };

  /// Where a walk along a chain stops: at `entry`, reached from `previous`.
  struct ChainPosition {
    int previous;
    int entry;
  };

  /// `key` modulo the bucket count.
  std::size_t BucketOf(unsigned int key) const;
  /// The bits that a chain's summary holds for `key`.
  static std::uint32_t SummaryBits(unsigned int key);
  /// False when a chain with this summary certainly holds no cell of the key with these bits.
  static bool MayHold(std::uint32_t summary, std::uint32_t bits);
  ChainPosition Find(const VKMCloudHTabCell& cell, unsigned int key) const;
  /// An insertion that walks its chain, or makes room first.
  [[gnu::noinline]] bool InsertAfterWalk(const VKMCloudHTabCell* cell, unsigned int key);
  /// Stores `cell` after the others as the newest entry of `chain`, whose summary gains `bits`.
  /// Both ways of inserting end here, once the storage has room.
  [[gnu::always_inline]] inline void Append(Chain& chain, const VKMCloudHTabCell* cell,
                                            unsigned int key, std::uint32_t bits);
  /// The entry of `key` that comes first after `after` in chain order, from the chain's start when
  /// `after` is `kNoEntry`.
  int FollowingWithKey(unsigned int key, int after) const;
  int& LinkAfter(int previous, unsigned int key);
  int& LinkTo(int entry);
  void Summarize(std::size_t bucket);
  /// The keys of a chain from its last entry back.
  void KeysOf(const Chain& chain, std::vector<unsigned int>& keys) const;
  VKMCloudHTabCell* CellAt(int entry) const;
  void Reserve(std::size_t count);
  void Rehash(int bucketCount);
  /// Follows a change of the capacity or of the storage.
  void UpdateRoom();

  // A large table is read at random, and its arrays lie on huge pages. An insertion whose key is
  // in no summary, the usual case, reads only its chain, which names the newest entry, and links
  // the new entry to that one. It takes few instructions and nothing waits for that load, so that
  // the loads of many consecutive insertions overlap.
  template <class Value>
  using Array = std::vector<Value, vkm::HugePageAllocator<Value>>;

  Array<Chain> _chains;
  Array<HshBucket> _entries;
  int _room = 0;  // how many cells fit before the capacity or the storage grows
  int _cellsIncrement;
  int _capacity;
  int _synonym = kNoEntry;
  std::uint64_t _bucketReciprocal = 0;  // 2^64 / bucket count, rounded up
};
