#include "platform/base/StandardErrorToMessages.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <utility>

#include "platform/base/VKMHWBOutput.h"
#include "platform/base/internal/Immortal.h"

namespace vkm {
namespace {

/// What the guards of one thread share: the innermost one's label and the line that it gathers,
/// and whether that line is being posted right now. The line belongs to the guard and this holds
/// plain values only, so that it is never destroyed: a write to `std::cerr` from the destructor of
/// another thread-local or static object, as a thread or the program ends, still reads it.
struct Capture {
  const std::string* label = nullptr;
  std::string* line = nullptr;
  bool posting = false;
};

constinit thread_local Capture capture;

/// Posts the line gathered so far, if any, in one write, so that a message service shared with
/// other threads gets it whole. A message service redirected to `std::cerr` writes through the
/// filter below, which passes those writes on while `posting` is set.
void PostLine() noexcept {
  if (!capture.line || capture.line->empty()) return;
  capture.posting = true;
  try {
    VKMHWBOutput::GetOut() << (*capture.label + ": " + *capture.line + '\n');
  } catch (...) {
    // A message that cannot be written is lost, as on a stream that fails.
  }
  capture.posting = false;
  capture.line->clear();
}

/// Stands in front of the buffer that `std::cerr` had, which may be none, as after
/// `std::cerr.rdbuf(nullptr)`. It keeps no put area, so that every write reaches it on the writer's
/// own thread, where the thread's capture decides.
class Filter final : public std::streambuf {
public:
  void SetTarget(std::streambuf* target) { _target.store(target); }
  std::streambuf* Target() const { return _target.load(); }

protected:
  int_type overflow(int_type letter) override {
    if (traits_type::eq_int_type(letter, traits_type::eof())) return traits_type::not_eof(letter);
    if (!Captures()) {
      std::streambuf* const target = _target.load();
      return target ? target->sputc(traits_type::to_char_type(letter)) : traits_type::eof();
    }
    Gather(traits_type::to_char_type(letter));
    return letter;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (!Captures()) {
      std::streambuf* const target = _target.load();
      return target ? target->sputn(text, count) : 0;
    }
    for (std::streamsize index = 0; index < count; ++index) Gather(text[index]);
    return count;
  }

  // A captured line is posted at its end, so a flush in its middle has nothing to do.
  int sync() override {
    std::streambuf* const target = _target.load();
    return Captures() || !target ? 0 : target->pubsync();
  }

private:
  static bool Captures() { return capture.label && !capture.posting; }

  static void Gather(char letter) {
    if (letter == '\n') {
      PostLine();
    } else {
      *capture.line += letter;
    }
  }

  std::atomic<std::streambuf*> _target = nullptr;
};

/// The guards alive across all threads, and the filter they share. Both are never destroyed, so
/// that a write in flight on another thread never meets a dead filter, even at exit.
struct Installation {
  std::mutex mutex;
  int guards = 0;
  Filter filter;
};

/// Puts `buffer` in `std::cerr`. `rdbuf` alone would also clear the program's error flags: they
/// stay, but for the bad bit that an absent buffer alone set.
void SwapBuffer(std::streambuf* buffer) {
  const std::ios::iostate state = std::cerr.rdstate();
  std::streambuf* const previous = std::cerr.rdbuf(buffer);
  std::cerr.setstate(previous ? state : state & ~std::ios::badbit);
}

}  // namespace

StandardErrorToMessages::StandardErrorToMessages(std::string label)
    : _label(std::move(label)), _outerLabel(capture.label), _outerLine(capture.line) {
  auto& installation = Immortal<Installation>();
  {
    const std::scoped_lock lock(installation.mutex);
    if (installation.guards++ == 0 && std::cerr.rdbuf() != &installation.filter) {
      // The filter learns where writes go on before any other thread can reach it.
      installation.filter.SetTarget(std::cerr.rdbuf());
      SwapBuffer(&installation.filter);
    }
  }
  PostLine();  // an outer guard's line ends where this one begins
  capture.label = &_label;
  capture.line = &_line;
}

StandardErrorToMessages::~StandardErrorToMessages() {
  PostLine();
  capture.label = _outerLabel;
  capture.line = _outerLine;
  auto& installation = Immortal<Installation>();
  const std::scoped_lock lock(installation.mutex);
  if (--installation.guards == 0 && std::cerr.rdbuf() == &installation.filter) {
    SwapBuffer(installation.filter.Target());
  }
}

}  // namespace vkm
