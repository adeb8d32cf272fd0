/*
 * Tests a hash table that stores pointers to cells, chained by the remainder of their key, against
 * hand-worked cases and against models built from standard containers. Cells come from the caller,
 * who keeps them alive, mostly in deques because those never move their elements on growth. Two
 * orders matter throughout: storage order, where a removal moves the last cell into the gap, and
 * chain order, which stays that of insertion until a rehash. The random tests use fixed seeds, so
 * a failing turn can be repeated.
 */
#include "VKMCloudHashTab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <random>

#include "VKMCldPointHTabCell.h"
#include "platform/base/VKMError.h"
#include "tests/support/TableCells.h"

namespace {

using Cells = vkm::test::TableCells;
using vkm::test::StorageOrder;

/// A cell with a free choice of key, which is not at the start of its own block of memory.
struct Padding {
  virtual void Pad() const {}

protected:
  ~Padding() = default;
};
// Padding comes first and has a virtual function, so the VKMCloudHTabCell part lies at an offset
// inside the object. A pointer to that part therefore differs from the address that new returned.
struct KeyedCell final : Padding, VKMCloudHTabCell {
  KeyedCell(unsigned int cellKey, int cellValue) : key(cellKey), value(cellValue) {}
  unsigned int GetKey() const override { return key; }
  // Equality looks at the value and ignores the key, so cells can share a key and still be
  // distinct. The cast requires every cell compared with this one to be a KeyedCell.
  bool IsEqual(const VKMCloudHTabCell* other) const override {
    return other && static_cast<const KeyedCell*>(other)->value == value;
  }
  unsigned int key;
  int value;
};

TEST(HashTable, AgreesWithAStandardMapUnderRandomEdits) {
  VKMCloudHashTab table(40, 3, 7);
  std::deque<VKMCldPointHTabCell> cells;
  std::map<std::array<float, 3>, const VKMCloudHTabCell*> expected;
  Cells order;
  std::mt19937 random(7);
  // Nine values per axis give 729 possible points, so 6000 turns meet the same point many times
  // and exercise refusals and removals.
  const auto coordinate = [&] { return 0.3f * static_cast<float>(random() % 9) - 1.2f; };

  for (int turn = 0; turn < 6000; ++turn) {
    const std::array point{coordinate(), coordinate(), coordinate()};
    // The turn goes in as the fourth argument and must not affect equality: a later cell at the
    // same point is expected to match the stored one.
    const auto* cell = &cells.emplace_back(point[0], point[1], point[2], turn);
    const VKMCloudHTabCell* stored = expected.contains(point) ? expected[point] : nullptr;
    ASSERT_EQ(table.Locate(cell), stored);
    if (random() % 3 != 0) {
      ASSERT_EQ(table.Insert(cell), !stored);
      if (expected.emplace(point, cell).second) order.push_back(cell);
    } else {
      // On success Remove returns the cell it was given, not the equal one that was stored.
      ASSERT_EQ(table.Remove(cell), stored ? cell : nullptr);
      // Mirrors the storage of the table: the last cell takes the place of the removed one. If the
      // removed cell is itself the last, the assignment changes nothing and pop_back drops it.
      if (expected.erase(point) > 0) {
        *std::ranges::find(order, stored) = order.back();
        order.pop_back();
      }
    }
    // Adds 13 buckets to the initial 40, making 53. The negative increment at turn 4000 doubles
    // that to the 106 checked at the end.
    if (turn == 2000) table.IncrementTableKeys(13);
    if (turn == 4000) table.IncrementTableKeys(-1);
    ASSERT_EQ(table.Size(), std::ssize(expected));
  }
  EXPECT_EQ(StorageOrder(table), order);
  EXPECT_EQ(table.MaxKeys(), 2 * (40 + 13));

  for (const auto* cell : order) EXPECT_EQ(table.Remove(cell), cell);
  EXPECT_EQ(table.Next(nullptr), nullptr);
}

TEST(HashTable, MergesSignedZeros) {
  VKMCloudHashTab table(208, 0, 0);
  // The two zeros compare equal but differ in their sign bit, so a key taken from the raw bits
  // would put these cells in different chains and let both in.
  const VKMCldPointHTabCell positive(0.0f, 0.0f, 0.0f, 0), negative(-0.0f, -0.0f, -0.0f, 1);
  EXPECT_TRUE(table.Insert(&positive));
  EXPECT_FALSE(table.Insert(&negative));
  EXPECT_EQ(table.Locate(&negative), &positive);
}

TEST(HashTable, GrowsByItsIncrementAndNeverRehashesOnItsOwn) {
  // Bucket counts are at least 32 and rounded up to even, so 33 becomes 34. A positive increment
  // is added to the cell capacity, as in 8, 18, 28; zero or a negative one doubles it, as in 1, 2,
  // 4.
  const struct {
    int keys, cells, increment, buckets, capacity, grownCapacity;
  } cases[] = {{0, 0, 0, 32, 16, 32},
               {31, 8, 10, 32, 18, 28},
               {33, 1, -4, 34, 2, 4},
               {-5, -5, 3, 32, 11, 14}};
  for (const auto& c : cases) {
    VKMCloudHashTab table(c.keys, c.cells, c.increment);
    for (int i = 0; i < c.capacity; ++i) table.Insert(new KeyedCell(i, i));
    EXPECT_EQ(table.MaxCells(), c.capacity);
    // A full table refuses an equal cell before it would grow.
    const KeyedCell twin(c.capacity - 1, c.capacity - 1);
    EXPECT_FALSE(table.Insert(&twin));
    EXPECT_EQ(table.MaxCells(), c.capacity);
    // This cell shares key 0 with the first one but has another value, so it is accepted and needs
    // one place more than the table has.
    table.Insert(new KeyedCell(0, -1));
    EXPECT_EQ(table.MaxCells(), c.grownCapacity);
    // Growth in cells leaves the number of buckets alone, however long the chains get.
    EXPECT_EQ(table.MaxKeys(), c.buckets);
    table.ApplyDelete();
    EXPECT_EQ(table.Size(), 0);
    EXPECT_EQ(table.MaxCells(), c.grownCapacity);
    EXPECT_EQ(table.FirstSynonym(0), nullptr);
  }
}

TEST(HashTable, FindsACellStoredByTheInsertionThatGrowsTheTable) {
  // An increment of 1 makes every insertion after the second grow the table. Each cell is alone
  // in its chain, which knows its key only from the insertion that stored it.
  VKMCloudHashTab table(0, 1, 1);
  std::deque<KeyedCell> cells;
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(table.Insert(&cells.emplace_back(i, i)));
  ASSERT_EQ(table.MaxCells(), 32);
  for (int i = 0; i < 32; ++i) {
    const KeyedCell twin(i, i);
    // The twin is a separate object, so the stored cell has to be found through key and value, not
    // by address.
    EXPECT_EQ(table.Locate(&twin), &cells[i]) << i;
    EXPECT_FALSE(table.Insert(&twin)) << i;
  }
}

TEST(HashTable, WalksSynonymsAndCountsChains) {
  // Of 32 buckets, number 1 holds the keys 1, 33, 1, 65, 33, 1; number 2 holds 2, 34.
  const KeyedCell cells[] = {{1, 0}, {33, 1}, {1, 2},  {65, 3}, {33, 4},
                             {1, 5}, {2, 6},  {34, 7}, {3, 8}};
  VKMCloudHashTab table;
  for (const auto& cell : cells) table.Insert(&cell);

  int largest = -1, buckets = -1, empty = -1;
  // Collisions are the distinct keys of a chain beyond its first. Bucket 1 has 33 and 65, bucket 2
  // has 34: three in all, at most 2 in one bucket, in 2 buckets.
  EXPECT_EQ(table.StatCollisions(largest, buckets), 3);
  EXPECT_EQ(std::pair(largest, buckets), std::pair(2, 2));
  // Synonyms are the further cells that share the key of the chain's first cell. Key 1 occurs
  // three times in bucket 1, which gives 2; the repeated 33 does not count. Three of the 32
  // buckets are used, leaving 29 empty.
  EXPECT_EQ(table.StatSynonyms(largest, buckets, empty), 2);
  EXPECT_EQ(std::tuple(largest, buckets, empty), std::tuple(2, 1, 29));

  // An increment of 0 doubles the buckets to 64, so the walk below also shows that synonyms keep
  // their order through a rehash.
  table.IncrementTableKeys(0);
  Cells synonyms;
  for (auto* cell = table.FirstSynonym(1); cell; cell = table.NextSynonym())
    synonyms.push_back(cell);
  EXPECT_EQ(synonyms, (Cells{&cells[0], &cells[2], &cells[5]}));
  EXPECT_EQ(table.NextSynonym(), nullptr);
  // Key 129 also falls in bucket 1, so an occupied bucket alone must not yield a cell.
  EXPECT_EQ(table.FirstSynonym(129), nullptr);
}

TEST(HashTable, WalksSynonymsInChainOrderThroughRemovalsAndInsertions) {
  // All in bucket 1 of 32. Removing the first cell moves the last one into its place in storage,
  // not in its chain.
  const KeyedCell cells[] = {{1, 0}, {33, 1}, {1, 2}, {1, 3}, {1, 4}, {33, 1}};
  VKMCloudHashTab table;
  for (int i = 0; i < 4; ++i) table.Insert(&cells[i]);
  EXPECT_EQ(table.Remove(&cells[0]), &cells[0]);
  EXPECT_EQ(StorageOrder(table), (Cells{&cells[3], &cells[1], &cells[2]}));

  EXPECT_EQ(table.FirstSynonym(1), &cells[2]);
  // Inserted in the middle of a walk, this cell joins the end of the chain, and the walk must
  // still reach it.
  EXPECT_TRUE(table.Insert(&cells[4]));
  EXPECT_EQ(table.NextSynonym(), &cells[3]);
  EXPECT_EQ(table.NextSynonym(), &cells[4]);
  EXPECT_EQ(table.NextSynonym(), nullptr);

  // A key that left its chain is looked for no more, and comes back.
  EXPECT_EQ(table.Remove(&cells[1]), &cells[1]);
  EXPECT_EQ(table.Locate(&cells[5]), nullptr);
  EXPECT_EQ(table.FirstSynonym(33), nullptr);
  EXPECT_TRUE(table.Insert(&cells[5]));
  EXPECT_FALSE(table.Insert(&cells[1]));
  EXPECT_EQ(table.Locate(&cells[1]), &cells[5]);
  int largest = -1, buckets = -1, empty = -1;
  // The chain now holds key 1 three times and key 33 once, so its first key has 2 synonyms.
  EXPECT_EQ(table.StatSynonyms(largest, buckets, empty), 2);
}

TEST(HashTable, KeepsEachChainInInsertionOrderUnderRandomEdits) {
  // A model of the chains: a cell's rank is its insertion turn, kept when a removal moves it in
  // storage, and a rehash ranks the cells by their storage order. Seven keys in each of buckets 0
  // and 1, whatever the doublings, make long chains of synonyms and collisions.
  VKMCloudHashTab table;
  std::deque<KeyedCell> cells;
  std::map<int, const KeyedCell*> stored;  // by value
  std::map<const VKMCloudHTabCell*, int> rank;
  int turn = 0;
  std::mt19937 random(11);
  for (int edit = 0; edit < 3000; ++edit) {
    const int value = static_cast<int>(random() % 60);
    // The key depends on the value alone, so equal values imply equal keys and the model can index
    // its cells by value.
    const auto key = static_cast<unsigned int>(value % 7 * 1024 + value % 2);
    if (edit % 500 == 499) {
      table.IncrementTableKeys(0);
      // The rehash relinks the cells in storage order, so they get fresh ranks in that order.
      // Without this the model would still expect the chains from before.
      for (const auto* cell : StorageOrder(table)) rank[cell] = turn++;
    } else if (random() % 3 == 0) {
      const KeyedCell probe(key, value);
      ASSERT_EQ(table.Remove(&probe), stored.contains(value) ? &probe : nullptr);
      stored.erase(value);
    } else {
      // Refused and removed cells stay in the deque too, so no address is reused and a stale rank
      // cannot be taken for that of a new cell.
      const auto* cell = &cells.emplace_back(key, value);
      ASSERT_EQ(table.Insert(cell), !stored.contains(value));
      if (stored.emplace(value, cell).second) rank[cell] = turn++;
    }

    // Sorting by rank first makes each chain below come out in its expected order. The chains are
    // rebuilt after every edit with the current bucket count, so they follow the rehashes.
    std::map<int, const VKMCloudHTabCell*> byRank;
    for (const auto& entry : stored) byRank[rank[entry.second]] = entry.second;
    std::map<unsigned int, Cells> chains;  // by bucket, first cell first
    for (const auto& [order, cell] : byRank)
      chains[cell->GetKey() % static_cast<unsigned int>(table.MaxKeys())].push_back(cell);
    int total = 0, largest = 0, buckets = 0;
    for (const auto& [bucket, chain] : chains) {
      const auto synonymsOf = [&](unsigned int synonymKey) {
        Cells synonyms;
        std::ranges::copy_if(chain, std::back_inserter(synonyms),
                             [&](const auto* cell) { return cell->GetKey() == synonymKey; });
        return synonyms;
      };
      // The first cell of the chain is not its own synonym, hence the minus one.
      const int synonyms = static_cast<int>(synonymsOf(chain.front()->GetKey()).size()) - 1;
      total += synonyms;
      largest = std::max(largest, synonyms);
      buckets += synonyms > 0;
      for (const auto* cell : chain) {
        Cells walked;
        for (auto* found = table.FirstSynonym(cell->GetKey()); found; found = table.NextSynonym())
          walked.push_back(found);
        ASSERT_EQ(walked, synonymsOf(cell->GetKey())) << "edit " << edit;
      }
    }
    int foundLargest = -1, foundBuckets = -1, empty = -1;
    ASSERT_EQ(table.StatSynonyms(foundLargest, foundBuckets, empty), total) << "edit " << edit;
    ASSERT_EQ(std::pair(foundLargest, foundBuckets), std::pair(largest, buckets));
  }
}

TEST(HashTable, ChainsEachKeyByItsRemainderForAnyBucketCount) {
  std::mt19937 random(5);
  for (const int keys : {34, 106, 999'998}) {
    SCOPED_TRACE(keys);
    VKMCloudHashTab table(keys, 0, 0);
    ASSERT_EQ(table.MaxKeys(), keys);
    const auto bucketCount = static_cast<unsigned int>(keys);
    // Keys at the edges of the division: the last remainder, the first wrap to 0, and the top of
    // the 32-bit range, where a shortcut for the modulo would be most likely to go wrong.
    std::vector<unsigned int> chosen{0,           bucketCount - 1,           bucketCount,
                                     0xffffffffu, 0xffffffffu - bucketCount, 0xfffffffeu};
    while (chosen.size() < 3000) chosen.push_back(static_cast<unsigned int>(random()));
    std::deque<KeyedCell> cells;
    std::map<unsigned int, std::vector<unsigned int>> chains;  // keys by remainder, in order
    for (const unsigned int key : chosen) {
      // The deque's size before the insertion serves as the value, so no two cells are equal and
      // even a repeated key is stored.
      table.Insert(&cells.emplace_back(key, static_cast<int>(cells.size())));
      chains[key % bucketCount].push_back(key);
    }
    int total = 0, largest = 0, colliding = 0;
    for (auto& [bucket, chain] : chains) {
      // The first key has to be noted before the sort destroys the insertion order.
      const unsigned int head = chain.front();
      std::ranges::sort(chain);
      // Once duplicates are gone, the chain length minus one is the number of distinct keys that
      // collide with the first.
      chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
      const int others = static_cast<int>(chain.size()) - 1;
      total += others;
      largest = std::max(largest, others);
      colliding += others > 0;
      EXPECT_EQ(table.FirstSynonym(head)->GetKey(), head);
    }
    int foundLargest = -1, foundColliding = -1, synonyms = -1, empty = -1;
    EXPECT_EQ(table.StatCollisions(foundLargest, foundColliding), total);
    EXPECT_EQ(std::pair(foundLargest, foundColliding), std::pair(largest, colliding));
    // Called for the number of empty buckets; it overwrites largest, which has already been
    // compared.
    table.StatSynonyms(largest, synonyms, empty);
    EXPECT_EQ(empty, keys - std::ssize(chains));
  }
}

TEST(HashTable, SurvivesBadInput) {
  VKMCloudHashTab table;
  EXPECT_FALSE(table.Insert(nullptr));
  EXPECT_EQ(table.Locate(nullptr), nullptr);
  EXPECT_EQ(table.Remove(nullptr), nullptr);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN differs from itself, so first and second are not equal even though they were built from
  // the same coordinates, and both are stored.
  const VKMCldPointHTabCell point(1, 2, 3, 0), first(nan, 0, 0, 1), second(nan, 0, 0, 2);
  for (const auto* cell : {&point, &first, &second}) EXPECT_TRUE(table.Insert(cell));
  EXPECT_EQ(table.Remove(&point), &point);
  // Removing the first of three cells moves the last one, second, into its place.
  EXPECT_EQ(StorageOrder(table), (Cells{&second, &first}));
  EXPECT_EQ(table.Next(&point), nullptr);

  constexpr int kHuge = std::numeric_limits<int>::max();
  EXPECT_THROW(VKMCloudHashTab(0, kHuge, 0), VKMCloudOperError);
  EXPECT_THROW(table.IncrementTableKeys(kHuge), VKMCloudOperError);
  // The refused increment must leave the table as it was. The next check finds the NaN cell again,
  // which a comparison of coordinates could not do.
  EXPECT_EQ(table.MaxKeys(), 32);
  EXPECT_EQ(table.Locate(&first), &first);
}

}  // namespace
