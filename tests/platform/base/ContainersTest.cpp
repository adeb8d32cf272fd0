/*
 * Drives the map, the paged array and the bit array through their public calls. The map runs
 * beside a std::map and a vector of first insertions; the arrays get small fixed cases, with items
 * numbered from 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "platform/base/VKMCldBitsArray.h"
#include "platform/base/VKMHWBBuckets.h"
#include "platform/base/VKMMap.h"

namespace {

TEST(Map, AgreesWithATreeAndIteratesInOrderOfInsertion) {
  std::mt19937 random(1);
  VKMMapOfIntToInt map;
  std::map<int, int> truth;
  std::vector<std::pair<int, int>> order;
  for (int i = 0; i < 5000; ++i) {
    // 5000 draws from 3000 possible keys must repeat some, so Insert meets present keys as well as
    // new ones.
    const int key = (static_cast<int>(random() % 3000) - 1500) * 4096;
    ASSERT_EQ(map.Contains(key), truth.contains(key));
    // emplace keeps a value already there, so the checks below also require Insert to leave a
    // present key's value alone.
    const bool isNew = truth.emplace(key, i).second;
    ASSERT_EQ(map.Insert(key, i), isNew);
    ASSERT_EQ(*map.Find(key), truth[key]);
    if (isNew) order.emplace_back(key, i);
  }
  std::vector<std::pair<int, int>> visited;
  for (const auto& [key, value] : map) visited.emplace_back(key, value);
  EXPECT_EQ(visited, order);
}

TEST(Map, ComparesFloatsExactlyAndKeepsNullValues) {
  VKMMapOfFloatsToInt positions(5);
  positions[{0.0F, 1.0F, 2.0F}] = 7;
  // -0.0F equals 0.0F but has other bits, so a hash over the raw bytes could miss this key.
  EXPECT_EQ(*positions.Find({-0.0F, 1.0F, 2.0F}), 7);
  EXPECT_FALSE(positions.Contains({0.0F, std::nextafter(1.0F, 2.0F), 2.0F}));
  EXPECT_FALSE(positions.Contains({2.0F, 1.0F, 0.0F}));

  VKMMapOfIntToPtr bodies;
  bodies.Insert(3, nullptr);
  EXPECT_NE(bodies.Find(3), nullptr);
  EXPECT_THROW(VKMCellHashTable()[0], VKMHWBIndexOutOfRangeError);
}

TEST(PagedArray, KeepsRunsInOneBlockAndMovesNoRecord) {
  VKMHWBBuckets<int> array;
  EXPECT_THROW(array.Init(32), VKMHWBIndexOutOfRangeError);
  array.Init(2, 1, 1);
  const int run[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(array.Add(2, run), 1);
  const int* const first = &array[1];
  // Blocks hold four items here: a run of three does not fit into 3 and 4, so it starts at 5 and
  // the skipped items read as 0.
  EXPECT_EQ(array.Add(3, run), 5);
  EXPECT_EQ(array.Add(1, run), 8);
  EXPECT_EQ(array.ToVector(), (std::vector{1, 2, 0, 0, 1, 2, 3, 1}));
  EXPECT_THROW(array.Add(5, run), VKMHWBIndexOutOfRangeError);
  EXPECT_THROW(array[9], VKMHWBIndexOutOfRangeError);
  for (int i = 0; i < 100; ++i) array.Add(array[1]);
  EXPECT_EQ(&array[1], first);
}

TEST(PagedArray, HasNoValueInUnwrittenBlocksAndBlanksWhatItCuts) {
  VKMHWBBuckets<int> array;
  array.Init(2);
  for (const int number : {5, 6, 13}) array.Set(number, number);
  const VKMHWBBuckets<int> copy = array;
  // Cuts off 6 and 13. Item 6 shares a block with 5 and comes back as 0; the blocks of 1 and 13
  // hold no value after regrowth.
  array.SetNbItems(5);
  array.SetNbItems(20);

  int value = -1;
  EXPECT_FALSE(array.Get(1, value) || array.Get(13, value) || array.Get(0, value));
  EXPECT_TRUE(array.Get(6, value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(array.GetDynamicMemoryBytes(), 4 * sizeof(int));
  EXPECT_EQ(copy[13], 13);
}

TEST(BitsArray, CountsFromOneAndClearsOnResize) {
  VKMCldBitsArray bits(3);
  for (const int number : {0, 3, 4}) bits.SetBitState(number, true);
  EXPECT_TRUE(bits.GetBitState(3));
  EXPECT_FALSE(bits.GetBitState(0) || bits.GetBitState(4));
  EXPECT_TRUE(bits.SetSize(3));
  EXPECT_FALSE(bits.GetBitState(3));
}

}  // namespace
