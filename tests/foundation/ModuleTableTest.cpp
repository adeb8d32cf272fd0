#include <gtest/gtest.h>

#include <span>

#include "foundation/Module.h"

namespace {

TEST(ModuleTable, OpensWithANullEntryAndEachOtherAnswersTheModule) {
  const auto [begin, end] = vkm::libraryModule.GetInfo();
  const std::span table(begin, end);
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.front(), nullptr);
  for (const VKMOMRegistration registration : table.subspan(1)) {
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration(), &vkm::libraryModule);
  }
}

}  // namespace
