#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "VKMCldPointHTabCell.h"
#include "VKMCloudHashTab.h"
#include "platform/base/VKMError.h"
#include "tests/memory/FailingAllocations.h"
#include "tests/support/TableCells.h"

namespace {

using Cells = vkm::test::TableCells;
using vkm::test::StorageOrder;

/// Cells on a grid of 0.5, whose coordinate sums, and so keys, repeat.
std::deque<VKMCldPointHTabCell> GridCells(int count) {
  std::deque<VKMCldPointHTabCell> cells;
  for (int i = 0; i < count; ++i) {
    cells.emplace_back(0.5f * static_cast<float>(i % 37), 0.5f * static_cast<float>(i / 37 % 41),
                       0.5f * static_cast<float>(i / (37 * 41)), i);
  }
  return cells;
}

struct Statistics {
  int collisions, largestCollision, collidingBuckets;
  int synonyms, largestSynonym, synonymBuckets, emptyBuckets;
  bool operator==(const Statistics&) const = default;
};

Statistics StatisticsOf(const VKMCloudHashTab& table) {
  Statistics s{};
  s.collisions = table.StatCollisions(s.largestCollision, s.collidingBuckets);
  s.synonyms = table.StatSynonyms(s.largestSynonym, s.synonymBuckets, s.emptyBuckets);
  return s;
}

// A growth of either array that the system refuses leaves every cell where it was, and a walk of
// synonyms where it stood; the table grows normally once memory is back.
TEST(OnExhaustedMemory, AHashTableThatCannotGrowStaysAsItWas) {
  constexpr int kCells = 60'000;
  // Both growths ask for more, the error that reports a refusal for far less.
  constexpr std::size_t kLarge = 256 << 10;
  const std::deque<VKMCldPointHTabCell> cells = GridCells(kCells + 1);
  VKMCloudHashTab table(12'000, kCells / 2, 0);
  for (int i = 0; i < kCells; ++i) ASSERT_TRUE(table.Insert(&cells[i]));
  ASSERT_EQ(table.MaxCells(), kCells);
  const Cells order = StorageOrder(table);
  const Statistics statistics = StatisticsOf(table);

  const auto expectUnchanged = [&] {
    EXPECT_EQ(table.Size(), kCells);
    EXPECT_EQ(table.MaxCells(), kCells);
    EXPECT_EQ(table.MaxKeys(), 12'000);
    EXPECT_EQ(StorageOrder(table), order);
    EXPECT_EQ(StatisticsOf(table), statistics);
    for (int i = 0; i < kCells; i += 97) EXPECT_EQ(table.Locate(&cells[i]), &cells[i]);
    EXPECT_EQ(table.Locate(&cells[kCells]), nullptr);
  };
  // The checks allocate: they run once the refusal is over.
  for (const auto& grow : {std::function<void()>([&] { table.Insert(&cells[kCells]); }),
                           std::function<void()>([&] { table.IncrementTableKeys(40'000); })}) {
    ASSERT_EQ(table.FirstSynonym(cells[1].GetKey()), &cells[1]);
    {
      const vkm::test::LargeAllocationsFail refusal(kLarge);
      EXPECT_THROW(grow(), VKMCloudOperError);
      EXPECT_EQ(refusal.Failures(), 1);
    }
    EXPECT_EQ(table.NextSynonym(), &cells[37]);  // the same sum, one row up
    expectUnchanged();
  }

  EXPECT_TRUE(table.Insert(&cells[kCells]));
  EXPECT_EQ(table.MaxCells(), 2 * kCells);
  table.IncrementTableKeys(40'000);
  EXPECT_EQ(table.MaxKeys(), 52'000);
  for (int i = 0; i <= kCells; i += 89) EXPECT_EQ(table.Locate(&cells[i]), &cells[i]);
}

}  // namespace
