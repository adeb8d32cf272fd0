/*
 * Checks the trace writers, which are silent at development stage 0, and the dump directory, which
 * depends on the main record and two environment variables. Whether the process captures or
 * replays is settled by the first question, so each directory test needs a fresh process.
 */
#include "VKMCldResTrace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMRecord.h"
#include "platform/math/VKMMathTransformation.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Trace = VKMCldResTrace;

std::string TraceOfEveryWriter(int stage) {
  VKMMathTransformation motion;
  motion.SetCoefficients({0, -1, 0, 0.6, 0, -0.8, 0.8, 0, 0.6, 10, 20.5, -30});
  const double values[] = {1.5, -2};

  VKMSetDevelopmentStage(stage);
  const vkm::CapturedOutput messages;
  Trace::TraPutLN("Motion", motion);
  Trace::TraPut("open ");
  Trace::TraPut("n=", 3);
  Trace::TraPutLN(" m=", 4);
  // The last argument is printed here, as the closing 0. In the text and array writers below it
  // decides whether the line ends, so name, at and none share a line.
  Trace::TraPutLN("pair ", 5, 6, false);
  // An empty list writes nothing, not even its label; a filled one gets a line per item, numbered
  // from 1.
  Trace::TraPutLN("never", VKMRawCollint());
  Trace::TraPutLN("item ", VKMRawCollint{70, 80});
  Trace::TraPutLN("name ", VKMUnicodeString("bolt"), false);
  Trace::TraPutLN(" at", values, 2, false);
  // A null array writes the label alone, whatever the count says, and a null label below is left
  // out.
  Trace::TraPutLN(" none", nullptr, 2, true);
  Trace::TraPutLN(nullptr, VKMUnicodeString("end"), true);
  // The stage is global, so it goes back to 0 to keep later tests silent.
  VKMSetDevelopmentStage(0);
  return messages.Text();
}

TEST(ResTrace, WritesOnlyInADevelopmentStage) {
  EXPECT_EQ(TraceOfEveryWriter(0), "");
  EXPECT_EQ(TraceOfEveryWriter(1),
            "Motion\n"
            " Rotation Part 1 :  0  -1  0 \n"
            "                    0.6  0  -0.8 \n"
            "                    0.8  0  0.6 \n"
            " Translation Part1 :   10  20.5  -30 \n"
            "open n=3 m=4\n"
            "pair 5   6 0\n"
            "item 1   70 1\n"
            "item 2   80 1\n"
            "name bolt at  1.5  -2 none \n"
            "end\n");
}

void ExpectDumpDirectory(const char* path) {
  EXPECT_EQ(Trace::CreateADumpDirectory("x").AsStdString(), path);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(ResTrace, IgnoresARecordThatStartsAfterTheFirstQuestion) {
  vkm::InFreshProcess([] {
    const vkm::TemporaryDirectory directory;
    // On a POSIX system E:/dump/x is a relative path, so this keeps the created folders inside the
    // temporary directory.
    std::filesystem::current_path(directory.Path());
    setenv("Jhu_RWK_OUT", "out", 1);
    // Asked with no main record, this fixes the mode: the record set below changes neither the
    // answer nor the directory.
    EXPECT_FALSE(Trace::InRWKCaptureMode());
    ExpectDumpDirectory("E:/dump/x");

    VKMRecord record(VKMRecord::Mode::Capture);
    VKMRecord::SetMain(&record);
    EXPECT_FALSE(Trace::InRWKCaptureMode());
    ExpectDumpDirectory("E:/dump/x");
  });
}

TEST(ResTrace, DumpsWhereTheEnvironmentSaysInAReplay) {
  vkm::InFreshProcess([] {
    const vkm::TemporaryDirectory directory;
    std::filesystem::current_path(directory.Path());
    VKMRecord record(VKMRecord::Mode::Replay);
    VKMRecord::SetMain(&record);
    EXPECT_TRUE(Trace::InRWKReplayMode());
    EXPECT_FALSE(Trace::InRWKCaptureMode());

    ExpectDumpDirectory("E:/dump/x");
    // The variables, unlike the mode, are read on each call. This one replaces E: and RWK_LOG_NAME
    // replaces dump.
    setenv("Jhu_RWK_OUT", "out", 1);
    ExpectDumpDirectory("out/dump/x");
    setenv("RWK_LOG_NAME", "log", 1);
    ExpectDumpDirectory("out/log/x");
  });
}

}  // namespace
