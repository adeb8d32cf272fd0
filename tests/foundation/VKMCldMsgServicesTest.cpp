/*
 * Checks number formatting, catalog lookup, unique file names and path splitting. The path
 * functions share one rule: the stem ends at the first dot of the file name, so a.b.c is a and
 * b.c.
 */
#include "VKMCldMsgServices.h"

#include <gtest/gtest.h>

#include "tests/support/TemporaryDirectory.h"

namespace {

using Services = VKMCldMsgServices;

TEST(MsgServices, WritesNumbersAndFallsBackOnFixedTexts) {
  EXPECT_EQ(Services::BuildFromNum(-3), "-3");
  EXPECT_EQ(Services::BuildFromNum(0.5), "0.5");
  EXPECT_EQ(Services::BuildFromNum(-1.23456789e-300), "-1.23457e-300");
  EXPECT_EQ(Services::GetMessageW("VKMCldClassify", "Plane.Text"), "Plane");
  // A missing key and a missing catalog give different texts.
  EXPECT_EQ(Services::GetMessageW("VKMCldClassify", "Nothing"), "Not defined in catalog");
  EXPECT_EQ(Services::GetMessageW("Nowhere", "Plane.Text"), "Catalog file not found");
}

TEST(MsgServices, UniquePathSkipsTheFilesThatExist) {
  const vkm::TemporaryDirectory temporary;
  const VKMUnicodeString directory = temporary.Path().c_str();
  for (const char* taken : {"a1.b.c", "a2.b.c", "a4.b.c"}) temporary.Write(taken, "");

  // The number goes after the stem and counts from 1; a1 and a2 exist, so a3 is the first free
  // name.
  EXPECT_EQ(Services::MakePath(directory, "a.b.c", true), directory + "/a3.b.c");
  EXPECT_EQ(Services::MakePath(directory, "scan.txt", true), directory + "/scan1.txt");
  EXPECT_EQ(Services::MakePath(directory, "readme", true), directory + "/1.readme");

  VKMUnicodeString path = directory;
  // The same string is directory and result, so it must be read before it is overwritten. Without
  // the unique flag an existing file is no obstacle.
  EXPECT_EQ(Services::MakePath(path, "a1.b.c", path, false), 0);
  EXPECT_EQ(path, directory + "/a1.b.c");
}

TEST(MsgServices, SplitsAtTheFirstDotOfTheFileName) {
  // Dots in a directory do not count, and a leading dot is dropped instead of leaving an empty
  // stem.
  const struct {
    const char *path, *directory, *stem, *extension;
  } cases[] = {{"/v1.2/a.b.c", "/v1.2", "a", "b.c"},
               {"readme", "", "readme", ""},
               {"home/.profile", "home", "profile", ""},
               {"", "", "", ""}};
  for (const auto& c : cases) {
    VKMUnicodeString directory = "?", stem = "?", extension = "?";
    EXPECT_EQ(Services::SplitPath(c.path, directory, stem, extension), 0);
    EXPECT_EQ(directory.AsStdString(), c.directory);
    EXPECT_EQ(stem.AsStdString(), c.stem);
    EXPECT_EQ(extension.AsStdString(), c.extension);
  }
}

}  // namespace
