/*
 * Checks the texts that errors and look-ups get from message catalogs, and the parsing of catalog
 * files written to a temporary directory.
 */
#include "platform/base/VKMMsgCatalog.h"

#include <gtest/gtest.h>

#include "tests/support/TemporaryDirectory.h"

namespace {

TEST(Catalog, GivesAThrownErrorItsTextWithoutSetUp) {
  try {
    VKMError::Throw(vkm::InsufficientMemoryError());
  } catch (const VKMCloudOperError& error) {
    EXPECT_STREQ(error.what(), "There is not enough memory for this operation.");
    EXPECT_EQ(error.GetInformationOnErrorType(), 4);
    EXPECT_EQ(error.GetSourceFileName(), "VKMMsgCatalogTest.cpp");
  }
  // The last argument is the text used when the key is missing; without it the result is empty.
  EXPECT_TRUE(VKMMsgCatalog::BuildMessage("VKMCldResOperError", "Unknown", "else") == "else");
  EXPECT_TRUE(VKMMsgCatalog::BuildMessage("Unknown", "Key").IsEmpty());
}

TEST(Catalog, KeepsBlanksAndLineBreaksAndRefusesDamage) {
  const vkm::TemporaryDirectory directory;
  VKMMsgCatalog catalog;
  const auto load = [&](const char* contents) {
    directory.Write("Test.catalog", contents);
    return catalog.LoadMsgCatalog("Test", directory.Path().c_str());
  };
  // A # inside quotes is text, and a real line break there is kept; outside quotes, # starts a
  // comment, even one holding a quote. An empty text is accepted too.
  ASSERT_EQ(load("# \"note\r\nA.b = \"  one\n# two\\n\\\" \"  # more\r\nC=\"\""), 1);
  EXPECT_EQ(catalog.GetCatalogMsg("A.b").AsStdString(), "  one\n# two\n\" ");
  EXPECT_TRUE(catalog.GetCatalogMsg("a.b").IsEmpty());

  for (const char* damaged :
       {"A = \"open", "A = \"open\\", "A \"text\"", "A = bare", "A = \"\\q\""}) {
    // A text left open, a missing = or quote, and an unknown escape each make the load return 0.
    EXPECT_EQ(load(damaged), 0) << damaged;
  }
  EXPECT_EQ(catalog.LoadMsgCatalog("../resources/VKMCldResOperError"), 0);
}

}  // namespace
