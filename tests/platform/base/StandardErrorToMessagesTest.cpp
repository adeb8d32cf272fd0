#include "platform/base/StandardErrorToMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <latch>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/VKMHWBOutput.h"
#include "tests/support/CapturedOutput.h"

namespace vkm {
namespace {

// Lines are posted whole, whatever pieces and flushes they were written in; a line left open is
// posted when its guard goes; the stream then writes to the buffer it had, as before.
TEST(StandardErrorToMessages, PostsTheLinesOfItsThreadAndPutsTheBufferBack) {
  CapturedErrorStream error;
  const CapturedOutput messages;
  {
    const StandardErrorToMessages guard("front");
    std::cerr << "first " << 12 << std::endl;
    std::cerr << "sec";
    std::cerr.flush();
    std::cerr.put('o');
    std::cerr << "nd\n\nthird";
    EXPECT_EQ(messages.Text(), "front: first 12\nfront: second\n");
  }
  std::cerr << "after\n";
  EXPECT_EQ(messages.Text(), "front: first 12\nfront: second\nfront: third\n");
  EXPECT_EQ(error.Text(), "after\n");
  EXPECT_EQ(std::cerr.rdbuf(), error.Buffer());
}

// Both threads write all the while: each line goes where its own thread sends it.
TEST(StandardErrorToMessages, PassesTheWritesOfOtherThreadsThrough) {
  constexpr int kLines = 300;
  CapturedErrorStream error;
  const CapturedOutput messages;
  std::string ownLines, otherLines;
  for (int line = 0; line < kLines; ++line) {
    ownLines += "front: own " + std::to_string(line) + "\n";
    otherLines += "other " + std::to_string(line) + "\n";
  }
  {
    const StandardErrorToMessages guard("front");
    std::thread other([] {
      for (int line = 0; line < kLines; ++line) std::cerr << "other " << line << '\n';
    });
    for (int line = 0; line < kLines; ++line) std::cerr << "own " << line << '\n';
    other.join();
  }
  EXPECT_EQ(messages.Text(), ownLines);
  EXPECT_EQ(error.Text(), otherLines);
}

// The innermost guard of a thread gives the label; the buffer comes back when the last guard of
// any thread goes, not the first.
TEST(StandardErrorToMessages, NestsOnOneThreadAndAcrossThreads) {
  CapturedErrorStream error;
  const CapturedOutput messages;
  {
    const StandardErrorToMessages outer("outer");
    std::cerr << "a\n";
    {
      const StandardErrorToMessages inner("inner");
      std::cerr << "b\n";
    }
    std::cerr << "c\n";
  }
  EXPECT_EQ(messages.Text(), "outer: a\ninner: b\nouter: c\n");

  std::promise<void> workerGuarded, mainDone;
  std::thread worker;
  {
    const StandardErrorToMessages guard("main");
    worker = std::thread([&] {
      const StandardErrorToMessages workerGuard("worker");
      workerGuarded.set_value();
      mainDone.get_future().wait();
      std::cerr << "d\n";
    });
    workerGuarded.get_future().wait();
  }
  std::cerr << "main after its guard\n";
  mainDone.set_value();
  worker.join();
  EXPECT_EQ(messages.Text(), "outer: a\ninner: b\nouter: c\nworker: d\n");
  EXPECT_EQ(error.Text(), "main after its guard\n");
  EXPECT_EQ(std::cerr.rdbuf(), error.Buffer());
}

// The stream's error flags stay the program's, and so does a buffer that it installs while a guard
// is alive.
TEST(StandardErrorToMessages, LeavesTheProgramsFlagsAndBufferAlone) {
  CapturedErrorStream error;
  std::cerr.setstate(std::ios::failbit);
  { const StandardErrorToMessages guard("front"); }
  EXPECT_EQ(std::cerr.rdstate(), std::ios::failbit);
  std::cerr.clear();

  std::stringbuf theirs;
  {
    const StandardErrorToMessages guard("front");
    std::cerr.rdbuf(&theirs);
  }
  EXPECT_EQ(std::cerr.rdbuf(), &theirs);
  std::cerr << "theirs\n";
  EXPECT_EQ(theirs.str(), "theirs\n");
  EXPECT_EQ(error.Text(), "");
}

// A message service that writes to `std::cerr` gets each line once and whole, though two threads
// post at once, and does not feed itself.
TEST(StandardErrorToMessages, WritesWholeLinesOnceToAMessageServiceThatIsTheErrorStream) {
  constexpr int kLines = 1000;
  CapturedErrorStream error;
  std::ostream* const previous = VKMHWBOutput::Redirect(&std::cerr);
  std::latch bothGuarded(2);
  const auto write = [&](const char* label) {
    const StandardErrorToMessages guard(label);
    bothGuarded.arrive_and_wait();
    for (int line = 0; line < kLines; ++line) std::cerr << "line " << line << '\n';
  };
  std::thread first(write, "first"), second(write, "second");
  first.join();
  second.join();
  VKMHWBOutput::Redirect(previous);

  std::vector<std::string> lines, expected;
  std::istringstream text(error.Text());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  for (const char* label : {"first", "second"}) {
    for (int line = 0; line < kLines; ++line) {
      expected.push_back(std::string(label) + ": line " + std::to_string(line));
    }
  }
  std::ranges::sort(lines);
  std::ranges::sort(expected);
  EXPECT_EQ(lines, expected);
}

TEST(StandardErrorToMessages, PostsAndPutsTheBufferBackWhenAnExceptionLeaves) {
  CapturedErrorStream error;
  const CapturedOutput messages;
  EXPECT_THROW(
      {
        const StandardErrorToMessages guard("front");
        std::cerr << "unfinished";
        throw std::runtime_error("thrown");
      },
      std::runtime_error);
  EXPECT_EQ(std::cerr.rdbuf(), error.Buffer());
  EXPECT_EQ(messages.Text(), "front: unfinished\n");
  EXPECT_EQ(error.Text(), "");
}

}  // namespace
}  // namespace vkm
