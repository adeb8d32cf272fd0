/*
 * Checks lists of numbers, pointers and strings, whose positions start at 1 with 0 for "not
 * found", and the lengths and conversions of the string classes.
 */
#include "platform/base/VKMList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "platform/base/VKMString.h"

namespace {

TEST(List, CountsFromOneAndRaisesOutside) {
  VKMRawCollint list{10, 30};
  list.InsertAt(2, 20);
  // Position 4 is one past the three items, the last that InsertAt accepts; it appends.
  list.InsertAt(4, 20);
  EXPECT_EQ(list, (VKMRawCollint{10, 20, 30, 20}));
  EXPECT_EQ(list.Locate(20, 3), 4);
  // The result is the position of the first 20, not a count: only that one goes, leaving 10, 30,
  // 20.
  EXPECT_EQ(list.RemoveValue(20), 2);
  EXPECT_EQ(list.RemoveValue(99), 0);
  EXPECT_EQ(std::span<const int>(list).back(), list[3]);
  EXPECT_THROW(list[0], VKMHWBIndexOutOfRangeError);
  EXPECT_THROW(list.InsertAt(5, 0), VKMHWBIndexOutOfRangeError);
  try {
    list.RemovePosition(7);
    FAIL();
  } catch (const VKMHWBIndexOutOfRangeError& error) {
    EXPECT_EQ(error.GetIndex(), 7);
    EXPECT_EQ(error.GetEnd(), 4);
  }
}

TEST(List, AppendsItselfAndKeepsTheFirstOfDuplicates) {
  VKMRawCollint numbers{3, 1, 3, 2};
  numbers.Append(numbers);
  // The doubled list has eight items with three distinct values, so five go.
  EXPECT_EQ(numbers.RemoveDuplicates(), 5);
  EXPECT_EQ(numbers, (VKMRawCollint{3, 1, 2}));

  VKMRawColldouble reals{0.0, NAN, 1.0, -0.0, 1.0};
  // The later -0.0 and 1.0 go, as they equal earlier items; NAN equals nothing and stays.
  EXPECT_EQ(reals.RemoveDuplicates(), 2);

  int a = 0, b = 0;
  VKMRawCollPV pointers{&b, nullptr, &a, &b, nullptr};
  pointers.RemoveDuplicates();
  EXPECT_EQ(pointers, (VKMRawCollPV{&b, nullptr, &a}));

  VKMListValVKMString names{"b", "a", "b", "B"};
  names.RemoveDuplicates();
  EXPECT_EQ(names, (VKMListValVKMString{"b", "a", "B"}));
}

TEST(String, HoldsUtf8AndTakesNullForEmpty) {
  const VKMUnicodeString text = VKMUnicodeString("\u00d8 ") + "12";
  // U+00D8 takes two bytes in UTF-8, so four characters make five bytes.
  EXPECT_EQ(text.GetLengthInChar(), 4);
  EXPECT_EQ(text.GetLengthInByte(), 5);
  EXPECT_TRUE(VKMString(static_cast<const char*>(nullptr)) == "");
  static_assert(!std::is_convertible_v<VKMString, VKMUnicodeString>);
}

}  // namespace
