#include <gtest/gtest.h>

#include <span>
#include <string>

#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "foundation/Module.h"
#include "platform/model/VKMHWBAttribute.h"

namespace {

TEST(ModuleTable, OpensWithANullEntryAndEachOtherAnswersTheModule) {
  const auto [begin, end] = vkm::libraryModule.GetInfo();
  const std::span table(begin, end);
  ASSERT_EQ(table.size(), 8U);
  EXPECT_EQ(table.front(), nullptr);
  for (const VKMOMRegistration registration : table.subspan(1)) {
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration(), &vkm::libraryModule);
  }
}

TEST(ModuleTable, LetsTheObjectModelCreateEveryEntry) {
  const char* const attributes[] = {"VKMCldCurveMeshAttrId",         "VKMCldD2SAttrId",
                                    "VKMCldSegmentAttrId",           "VKMCldSurveyPntAttrId",
                                    "VKMCldGeoCurveOnSupportAttrId", "VKMCldProjectionAttrId"};
  for (const char* name : attributes) {
    SCOPED_TRACE(name);
    const auto binder = VKMFillDictionary::CreateExtension<VKMIHWBDomainBinder>(name);
    ASSERT_TRUE(binder);
    EXPECT_STREQ(binder->GetAttrIdName(), name);
    EXPECT_EQ(binder->IsA(), std::string(name) + "Ext");
    EXPECT_NE(VKMHWBAttrId::Find(name), nullptr);
  }

  void* instance = nullptr;
  ASSERT_EQ(VKMCreateInstanceByName("VKMBvqTopCurveNetworkAlgoOperInstance", &instance), S_OK);
  const auto created =
      VKMBaseUnknown_var::Adopt(static_cast<VKMBvqTopCurveNetworkAlgoOper*>(instance));
  EXPECT_STREQ(created->IsA(), "VKMBvqTopCurveNetworkAlgoOper");
  auto* const oper = static_cast<VKMBvqTopCurveNetworkAlgoOper*>(instance);
  EXPECT_EQ(oper->Run(), E_FAIL);
  EXPECT_EQ(oper->GetErrType(), 1);
}

}  // namespace
