/*
 * Checks the settings object, with its defaults, saving and rollback, and the preference view over
 * a platform repository. Values live in shared repositories, so what one settings object sets can
 * be read through another. Pointing the platform at the settings directory drops what it holds in
 * memory, and the tests use this to tell saved values from unsaved ones.
 */
#include "VKMCldSettings.h"

#include <gtest/gtest.h>

#include "VKMCldConfigurations.h"
#include "VKMCldSetting.h"
#include "platform/base/VKMEnvironment.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

/// Starts each test with no saved files and no singleton.
class Settings : public testing::Test {
protected:
  Settings() { ForgetAllButTheFiles(); }
  // The platform is turned away from the directory in this body, because the member _directory is
  // destroyed only after it.
  ~Settings() override {
    delete VKMCldSettings::GetCldSettings();
    VKMSetSettingsDirectory("");
  }

  // Naming the same path again still discards unsaved values; later reads then come from the
  // files.
  void ForgetAllButTheFiles() const { VKMSetSettingsDirectory(_directory.Path().c_str()); }

private:
  vkm::TemporaryDirectory _directory;
};

TEST_F(Settings, SeedsTheDefaultsInTheirRepositories) {
  // The singleton must exist before the repositories are read directly, as creating it seeds them.
  const VKMCldSettings& settings = *VKMCldSettings::GetCldSettings();
  int triangles = 0;
  double sampling = 0, scale = 0;
  VKMSysSettingRepository("OlvSettingsGeneral").ReadAttr("LightVisuNbOfTriangles", &triangles);
  VKMSysSettingRepository("OlvSettingsDisplayModes").ReadAttr("PointSampling", &sampling);
  VKMSysSettingRepository("OlvSettingsImport").ReadAttr("ScaleFactor", &scale);
  EXPECT_EQ(std::tuple(triangles, sampling, scale), std::tuple(500000, 100.0, 1.0));
  EXPECT_EQ(VKMCldSettings::WarmStartNbOfPoints(), 1000000);

  VKMSettingInfo info;
  EXPECT_EQ(settings.GetInfoImportSTLFacets(&info), S_OK);
  EXPECT_EQ(settings.GetInfoImportFileUnit(&info), S_OK);
  EXPECT_LT(settings.GetInfoImportSTLOutwards(&info), 0);
  EXPECT_EQ(settings.IsLockedSetting(nullptr), 0);
  // Of these lock states only 'U' counts as locked; a null info counts as unlocked.
  for (const char lock : {'V', 'v', 'U'}) {
    info.SetLock(lock);
    EXPECT_EQ(settings.IsLockedSetting(&info), lock == 'U');
  }

  VKMSetDevelopmentStage(1);
  const vkm::CapturedOutput messages;
  // The read fails with status 0, so the getter answers 0 and, in a development stage, reports it.
  EXPECT_EQ(settings.GetImportSTLOutwards(), 0);
  EXPECT_EQ(messages.Text(), " =====> ERROR GetIntSettingValue = STLOutwards STAT =0 val =0");
  VKMSetDevelopmentStage(0);
}

TEST_F(Settings, SurviveSavingAndAFreshRead) {
  VKMCldSettings before;
  before.SetUndoActivated(1);
  // One third has no finite decimal form, so the exact comparison after reloading shows that no
  // digits were lost.
  before.SetDisplayPntSampling(1.0 / 3);
  before.SetImportFileUnit(" µm\n");
  before.Save();
  // Set after Save, so the fresh read must not see it.
  before.SetDisplayMeshFlat(1);

  ForgetAllButTheFiles();
  const VKMCldSettings after;
  EXPECT_TRUE(VKMCldConfigurations::IsUndoAuthorized());
  EXPECT_EQ(after.GetDisplayPntSampling(), 1.0 / 3);
  EXPECT_EQ(after.GetImportFileUnit(), " µm\n");
  EXPECT_EQ(after.GetDisplayMeshFlat(), 0);
}

TEST_F(Settings, RollBackToTheCommitAndResetToTheDefaults) {
  VKMCldSettings& settings = *VKMCldSettings::GetCldSettings();
  const auto set = [&](int value) {
    settings.SetDisplayPntSymbol(value);
    settings.SetImportScaleFactor(value);
  };
  const auto get = [&] {
    return std::pair(settings.GetDisplayPntSymbol(), settings.GetImportScaleFactor());
  };
  set(4);
  // 4 is committed, so Rollback discards the 9. Reset goes further back, to the defaults and not
  // to the commit.
  settings.Commit();
  set(9);
  settings.Rollback();
  EXPECT_EQ(get(), std::pair(4, 4.0));
  settings.Reset();
  EXPECT_EQ(get(), std::pair(1, 1.0));
}

TEST_F(Settings, SingletonOutlivesItsCopy) {
  VKMCldSettings* singleton = VKMCldSettings::GetCldSettings();
  // The temporary copy is destroyed at the end of this statement; the singleton and the value set
  // through the copy must both survive it.
  VKMCldSettings(*singleton).SetImportGrouped(1);
  EXPECT_EQ(VKMCldSettings::GetCldSettings(), singleton);
  EXPECT_EQ(singleton->GetImportGrouped(), 1);
}

TEST_F(Settings, PreferenceViewSharesThePlatformsValues) {
  VKMCldSetting* view = VKMCldSetting::GetCldRepository("Sample");
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->IsA(), "VKMCldSetting");
  EXPECT_EQ(VKMCldSetting::GetCldRepository("Sample"), view);
  // A name that contains a path is refused, as is null.
  EXPECT_EQ(VKMCldSetting::GetCldRepository("../Sample"), nullptr);
  EXPECT_EQ(VKMCldSetting::GetCldRepository(nullptr), nullptr);

  auto* repository = VKMSysPreferenceRepository::GetPreferenceRepository("Sample");
  unsigned char byte = 7;
  // The view reads bytes where the repository holds ints: 300 comes back as 300 - 256 = 44, while
  // the byte 7 widens to 7.
  int stored = 300;
  EXPECT_NE(view->ReadCldSetting("Wide", &byte), 1);
  repository->WritePreference("Wide", &stored);
  // This has to precede the next read, which overwrites byte.
  EXPECT_EQ(view->WriteCldSetting("Byte", &byte), 1);
  EXPECT_EQ(view->ReadCldSetting("Wide", &byte), 1);
  repository->ReadPreference("Byte", &stored);
  EXPECT_EQ(byte, 44);
  EXPECT_EQ(stored, 7);

  VKMString first = "a", second = "b";
  VKMString* inOrder[] = {&first, &second};
  // Reading "a", "b" into swapped targets leaves "b" in first and "a" in second. The result "ba"
  // therefore proves that the texts came from the file and were not just left in place.
  VKMString* swapped[] = {&second, &first};
  view->WriteCldSetting("Texts", inOrder, 2);
  EXPECT_EQ(view->SaveCldRepository(nullptr), S_OK);
  ForgetAllButTheFiles();
  EXPECT_EQ(view->ReadCldSetting("Texts", swapped, 2), 1);
  EXPECT_EQ(first + second, "ba");
}

}  // namespace
