/*
 * Exercises the settings repository against a temporary directory: values are written, committed,
 * rolled back, saved to a file and read again after Restart sets the directory anew. The fixture
 * fetches the repository pointer once and goes on using it across restarts, which drop whatever
 * was not saved.
 */
#include "platform/base/VKMSysRepository.h"

#include <gtest/gtest.h>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

struct Settings : testing::Test {
  Settings() { Restart(); }
  ~Settings() override { VKMSetSettingsDirectory({}); }
  void Restart() const { VKMSetSettingsDirectory(directory.Path("saved").c_str()); }

  int ReadInt(const char* key) const {
    // -1 stands for a failed read, so tests must not store -1 as a value.
    int value = -1;
    const int done = settings->ReadAttr(key, &value);
    EXPECT_EQ(done, value != -1);
    return value;
  }
  void WriteInt(const char* key, int value) { EXPECT_EQ(settings->WriteAttr(key, &value), 1); }

  vkm::TemporaryDirectory directory;
  VKMSysSettingRepository* settings = VKMSysSettingRepository::GetRepository("Test");
};

TEST_F(Settings, RollBackToTheLastCommitAndKeepTypesApart) {
  WriteInt("kept", 1);
  settings->Commit();
  WriteInt("kept", 2);
  WriteInt("lost", 3);
  settings->Rollback();
  EXPECT_EQ(ReadInt("kept"), 1);
  EXPECT_EQ(ReadInt("lost"), -1);

  double real = 0.5;
  // The key holds an int, so reading it as a double reports 0 and leaves 0.5 untouched.
  EXPECT_EQ(settings->ReadAttr("kept", &real), 0);
  EXPECT_EQ(real, 0.5);
  VKMSettingInfo info;
  EXPECT_EQ(settings->GetInfo("kept", &info), S_OK);
  settings->ResetToAdminValues();
  EXPECT_LT(settings->GetInfo("kept", &info), 0);
}

TEST_F(Settings, ComeBackExactlyFromTheirFile) {
  const double reals[] = {0.1, -1.0 / 3e300};
  VKMUnicodeString first = "a \"b\"\n\\n\r#", second;
  VKMUnicodeString* texts[] = {&first, &second};
  VKMSysPreferenceRepository own("Test");
  own.WritePreference("odd = \"key\"", reals, 2);
  own.WritePreference("texts", texts, 2);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  WriteInt("unsaved", 1);

  Restart();
  EXPECT_EQ(ReadInt("unsaved"), -1);
  double read[] = {0, 0, 9};
  // Two values are stored and three are asked for, so the 9 in the last slot stays.
  EXPECT_EQ(settings->ReadAttr("odd = \"key\"", read, 3), 1);
  EXPECT_EQ(std::vector(read, read + 3), (std::vector{reals[0], reals[1], 9.0}));
  // With the targets swapped, second must receive the long text and first the empty one, so a read
  // that left both strings alone could not pass.
  std::swap(texts[0], texts[1]);
  EXPECT_EQ(own.ReadPreference("texts", texts, 2), 1);
  EXPECT_TRUE(first.IsEmpty() && second == "a \"b\"\n\\n\r#");
}

TEST_F(Settings, StayInsideTheirDirectoryAndSurviveDamage) {
  EXPECT_EQ(VKMSysSettingRepository::GetRepository("../Test"), nullptr);
  EXPECT_EQ(settings->SaveRepository("../Test"), E_INVALIDARG);

  directory.Write("saved/Test.settings", "a = \"int\" \"12x\"\nb =\nc = \"int\" \"5\"\n");
  Restart();
  // 12x is not wholly a number and b has no value, so both read as missing, yet the damage does
  // not keep the third line from loading.
  EXPECT_EQ((std::vector{ReadInt("a"), ReadInt("b"), ReadInt("c")}), (std::vector{-1, -1, 5}));

  // The directory now names an existing file, so nothing can be saved under it.
  VKMSetSettingsDirectory(directory.Path("saved/Test.settings").c_str());
  EXPECT_EQ(settings->SaveRepository(), E_FAIL);
}

TEST_F(Settings, GoToTheUsersConfigurationByDefault) {
  const vkm::ScopedEnvironment configuration("XDG_CONFIG_HOME", nullptr);
  const vkm::ScopedEnvironment home("HOME", directory.Path().c_str());
  VKMSetSettingsDirectory({});
  WriteInt("key", 1);
  EXPECT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_NE(directory.Read(".config/vkm/Test.settings"), "");
}

}  // namespace
