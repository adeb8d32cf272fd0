/*
 * Checks that the codes, keys, names, colours and icons of the shape types agree whichever way
 * they are looked up. Codes run from 0 to 16 while the lists count from 1, so code n is at
 * position n + 1.
 */
#include "VKMCldClassify.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace {

TEST(Classify, EachCodeGoesToItsNameAndBack) {
  VKMListValVKMString keys;
  VKMListValVKMUnicodeString names;
  VKMCldClassify::GetAllTypes(keys);
  VKMCldClassify::GetAllNames(names);
  ASSERT_EQ(keys.Size(), 17);
  for (int code = 0; code < keys.Size(); ++code) {
    VKMUnicodeString ofCode, ofKey;
    VKMCldClassify::GetName(code, ofCode);
    VKMCldClassify::GetName(keys[code + 1], ofKey);
    // Without this check, names that were all empty would pass the comparisons below.
    EXPECT_FALSE(ofCode.IsEmpty());
    EXPECT_EQ(ofCode, ofKey);
    EXPECT_EQ(ofCode, names[code + 1]);
    EXPECT_EQ(VKMCldClassify::GetType(ofCode), code);
  }
  // Sweep is at position 14 and so has code 13. An unknown name gives code 0, not an error.
  EXPECT_EQ(keys.Locate("Sweep") - 1, 13);
  EXPECT_EQ(VKMCldClassify::GetType("Teapot"), 0);
}

TEST(Classify, AppendsTheOfferedTypes) {
  VKMListValVKMString keys{"kept"};
  VKMCldClassify::GetAvailableTypes(keys);
  EXPECT_EQ(keys, (VKMListValVKMString{"kept", "NoForm", "Plane", "Cylinder", "Cone", "Sphere",
                                       "Torus", "Fillet", "FreeSurf"}));
  VKMListValVKMUnicodeString names;
  VKMCldClassify::GetAvailableNames(names);
  ASSERT_EQ(names.Size(), 8);
  // The offered types are a subset, so a position in their list is no code: the eighth has code 9,
  // not 7.
  EXPECT_EQ(VKMCldClassify::GetType(names[8]), 9);
}

TEST(Classify, UnknownCodesHaveALookButNoName) {
  const auto look = [](int code) {
    // No expected colour contains 1, so a component left unwritten shows up.
    unsigned int red = 1, green = 1, blue = 1;
    VKMUnicodeString icon;
    VKMCldClassify::GetColor(code, red, green, blue);
    VKMCldClassify::GetIcon(code, icon);
    return std::tuple(red, green, blue, icon.AsStdString());
  };
  const std::tuple plain(255u, 255u, 255u, "I_CldNoForm.png");
  EXPECT_EQ(look(4), std::tuple(0u, 0u, 255u, "I_CldCylinder.png"));
  EXPECT_EQ(look(3), plain);
  // -1 and 17 lie just outside the codes.
  for (const int code : {-1, 17, std::numeric_limits<int>::max()}) {
    VKMString key;
    EXPECT_EQ(look(code), plain);
    EXPECT_THROW(VKMCldClassify::GetName(code, key), VKMHWBIndexOutOfRangeError);
  }
}

}  // namespace
