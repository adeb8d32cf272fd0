/*
 * Checks path splitting, the trace file, redirection of the message output, the main record and
 * the assertion macro. Output and record are reached through static calls, so scopes and child
 * processes keep one test's changes from the next.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "platform/base/VKMHWBOutput.h"
#include "platform/base/VKMPath.h"
#include "platform/base/VKMRecord.h"
#include "platform/base/VKMTrace.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

TEST(Path, SplitsIntoWhatJoinsBack) {
  const struct {
    const char *path, *directory, *name;
  } cases[] = {{"a/b/c.txt", "a/b", "c.txt"}, {"c", "", "c"}, {"/c", "/", "c"}, {"a/", "a", ""}};
  for (const auto& c : cases) {
    VKMUnicodeString directory = c.path, name;
    // The input is also the first output, so the split must not lose the path before the name is
    // taken from it.
    VKMSplitPath(directory, directory, name);
    EXPECT_EQ(directory.AsStdString(), c.directory);
    EXPECT_EQ(name.AsStdString(), c.name);
    EXPECT_EQ(VKMMakePath(directory, name).AsStdString(), c.path);
  }
}

TEST(Trace, WritesToTheFileThatItNamesOnceItHasSomethingToSay) {
  const vkm::TemporaryDirectory directory;
  const std::string path = directory.Path("trace");
  VKMTrace trace("name", "description", 0, path.c_str(), 0);
  // A negative result means that the file is absent: constructing the trace has not created it.
  EXPECT_LT(_VKMFileAccess(path.c_str()), 0);
  // The text is written as it stands, not used as a format: "%s=" stays and 0.25 follows it.
  trace.TraPutF("%s=", 0.25);
  trace.TraPut(nullptr);
  trace.TraPutLN(" n=", -3);
  EXPECT_EQ(directory.Read("trace"), "%s=0.25 n=-3\n");
}

TEST(Output, ReturnsToThePreviousStream) {
  const vkm::CapturedOutput outer;
  {
    const vkm::CapturedOutput inner;
    VKMHWBOutput::GetOut() << "inner";
  }
  VKMHWBOutput::GetOut() << "outer";
  EXPECT_EQ(outer.Text(), "outer");
}

TEST(Record, LeavesAnAbsentLevelAloneAndNeverDangles) {
  {
    // The record dies at the closing brace while it is still the main one; GetMain must then give
    // null, not the old address.
    VKMRecord record(VKMRecord::Mode::Replay);
    VKMRecord::SetMain(&record);
    int level = 7;
    EXPECT_FALSE(VKMRecord::GetMain()->GetSoftwareRecordLevel("absent", level));
    EXPECT_EQ(level, 7);
  }
  EXPECT_EQ(VKMRecord::GetMain(), nullptr);
}

TEST(AssertionDeathTest, WritesItsExpressionToTheMessageServiceAloneAndAborts) {
  // The service drops the line unless redirected; redirected, it carries the line whole.
  EXPECT_DEATH(VKM_ASSERT(1 + 1 == 3), "^$");
  // The statement runs in a child process, so this Redirect does not reach later tests.
  EXPECT_DEATH(
      {
        VKMHWBOutput::Redirect(&std::cerr);
        VKM_ASSERT(1 + 1 == 3);
      },
      "^AssertionFailed:1 \\+ 1 == 3 \\(SystemTest\\.cpp:[0-9]+\\)\n$");
}

}  // namespace
