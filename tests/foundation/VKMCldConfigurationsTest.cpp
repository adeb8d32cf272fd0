/*
 * Checks configuration switches that answer from environment variables, the current application
 * context or the connected providers. Each variable in the table is set and then removed around
 * the same question, so those switches have to look at the environment again on each call. The
 * large range switch instead holds on to its first answer for the life of the process, which is
 * why its cases run in fresh ones. Context and providers are shared by the whole process, so the
 * tests that change them clear them again.
 */
#include "VKMCldConfigurations.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host/VKMPLMConnectionTools.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using Config = VKMCldConfigurations;

TEST(Configurations, SwitchesFollowTheirVariables) {
  const auto reportsPdf = +[] { return Config::IsReportInDB() == "pdf"; };
  // Values are matched with their case, so "ZIP" in the table counts as no report.
  const auto reportsNothing = +[] { return Config::IsReportInDB() == "no"; };
  // For the switches that go by presence, an empty value or "0" counts as set. The primitive
  // switches read a leading number instead: zero or text without a number leaves them on, while
  // "2", " -3x" (read as -3) and a number too large for an int turn them off.
  const struct {
    bool (*ask)();
    const char* variable;
    const char* value;
    bool whenUnset, whenSet;
  } cases[] = {
      {Config::IsDicomAuthorized, "CLD_Dicom", "", false, true},
      {Config::IsTorusAuthorized, "CLD_3DP_WITH_TORUS", "0", false, true},
      {Config::IsFeatureModificationAuthorized, "CLDFeatureUnModifiable", "", true, false},
      {Config::IsGLImportExportAuthorized, "Qol_NoImportExportGL", "1", true, false},
      {Config::Is3DPOnHugeData, "CLD_3DP_ON_HUGE_CLOUD", "", false, true},
      {Config::Is3DPOnHugeData, "CLD_3DP_NEW_QuadricOper", "", false, true},
      {Config::Is3DPOnHugeData, "CLD_3DP_NEW_Propagation", "", false, true},
      {Config::IsPointOnCloudAuthorized, "CLDPntCld", "", false, true},
      {Config::IsPointOnCloudAuthorized, "CLDAllItems", "", false, true},
      {Config::Use3DPrimitive, "CLD_3DCanonic", "", true, true},
      {Config::Use3DPrimitive, "CLD_3DCanonic", "0", true, true},
      {Config::Use3DPrimitive, "CLD_3DCanonic", "abc", true, true},
      {Config::Use3DPrimitive, "CLD_3DCanonic", "2", true, false},
      {Config::Use3DPrimitive, "CLD_3DCanonic", "99999999999999999999", true, false},
      {Config::NewManual3DPrimitive, "CLD_3DPrimitiveBallon", " -3x", true, false},
      {reportsPdf, "CLD_ReportInDB", "pdf", false, true},
      {reportsNothing, "CLD_ReportInDB", "ZIP", true, true},
      {Config::IsReportMonoFile, "CLD_ReportInDB", "mht", false, true},
      {Config::IsReportMonoFile, "CLD_ReportInDB", "zip", false, false},
      {Config::IsReportMonoFile, "CLD_ReportMonoFile", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    const vkm::ScopedEnvironment variable(c.variable, c.value);
    EXPECT_EQ(c.ask(), c.whenSet);
    // Null removes the variable. Asking after the set case also shows that the earlier answer was
    // not remembered.
    variable.Set(nullptr);
    EXPECT_EQ(c.ask(), c.whenUnset);
  }
}

TEST(Configurations, LargeRangeKeepsItsFirstAnswer) {
  // The first value decides the answer for both rounds; the later one must change nothing.
  const auto check = [](const char* first, const char* later, bool answer) {
    vkm::InFreshProcess([=] {
      for (const char* value : {first, later}) {
        setenv("CLD_Large_Range_Availability", value, 1);
        EXPECT_EQ(Config::IsLargeRangeAuthorized(), answer);
      }
    });
  };
  check("yes", "no", true);
  // Only the lower-case spelling is accepted here, so "YES" settles on false and the "yes" that
  // follows comes too late.
  check("YES", "yes", false);
}

TEST(Configurations, ExactlyOneApplicationIsCurrent) {
  const struct {
    VKMUnicodeString name;
    bool (*isCurrent)();
  } applications[] = {{"Orlavand", Config::Orlavand}, {"Yarrowen", Config::Yarrowen},
                      {"Dunmere", Config::Dunmere},   {"Halvetor", Config::Halvetor},
                      {"Wendrick", Config::Wendrick}, {"Ivorsett", Config::Ivorsett},
                      {"Fennimar", Config::Fennimar}, {"Belmarin", Config::Belmarin},
                      {"Korvish", Config::Korvish}};
  for (const auto& asked : applications) EXPECT_FALSE(asked.isCurrent());
  for (const auto& current : applications) {
    Config::SetContext(&current.name);
    // Comparing addresses singles out the row whose name was set; the other eight must answer
    // false.
    for (const auto& asked : applications) EXPECT_EQ(asked.isCurrent(), &asked == &current);
  }
  Config::SetContext(nullptr);
  EXPECT_FALSE(Config::Korvish());
  // With an argument, the question is about that context and not the current one, which was just
  // cleared. Null matches nothing.
  EXPECT_FALSE(Config::Korvish(nullptr));
  EXPECT_TRUE(Config::Korvish(&VKMCldKrvContext));

  EXPECT_TRUE(Config::IsDragAndDropAuthorized("Pxv", ""));
  EXPECT_FALSE(Config::IsDragAndDropAuthorized("pxv", ""));
}

TEST(Configurations, IsInTheCloudWhenAProviderOfItsRepositoryIsOnline) {
  const VKMPLMRepositoryName ours("PLM1"), other("PLM2");
  const auto connect = [](const VKMPLMRepositoryName& repository, const char* instance) {
    const auto parameters = vkm::MakeRef<VKMPLMConnectionParameters>();
    parameters->SetParameterValue(PLMONLINEINSTANCE, instance);
    VKMPLMConnectionTools::AddConnectedProvider({repository, parameters});
  };
  // None of these three makes the configuration a cloud one: no parameters, an empty instance, and
  // an instance that belongs to another repository.
  VKMPLMConnectionTools::AddConnectedProvider({ours, nullptr});
  connect(ours, "");
  connect(other, "north");
  EXPECT_TRUE(Config::IsOnPremiseConnexion());
  connect(ours, "south");
  // An empty instance added after "south" must not hide it, since one online provider is enough.
  connect(ours, "");
  EXPECT_TRUE(Config::IsCloudConfiguration());

  // Emptying both repositories restores the shared list and shows that the answer follows it.
  for (const auto& repository : {ours, other})
    VKMPLMConnectionTools::RemoveConnectedProviders(repository);
  EXPECT_FALSE(Config::IsCloudConfiguration());
}

}  // namespace
