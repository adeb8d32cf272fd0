/*
 * Checks that a level of zero is stored and stays distinct from a missing one.
 */
#include <gtest/gtest.h>

#include "platform/model/VKMTopData.h"

namespace {

TEST(Configuration, TellsAnUnknownAlgorithmFromLevelZero) {
  const GUID known = vkm::GuidFromName("known");
  const VKMTopData data(vkm::MakeRef<VKMSoftwareConfiguration>());
  VKMSoftwareConfiguration* configuration = data.GetSoftwareConfiguration();
  configuration->SetLevel(known, 1);
  // Overwrites the 1; the zero is kept as an entry, not erased.
  configuration->SetLevel(known, 0);
  EXPECT_EQ(configuration->GetLevelFromIID(known), 0);
  EXPECT_EQ(configuration->GetLevelFromIID(vkm::GuidFromName("unknown")), std::nullopt);
}

}  // namespace
