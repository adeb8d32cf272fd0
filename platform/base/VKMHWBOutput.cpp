#include "platform/base/VKMHWBOutput.h"

#include <atomic>
#include <streambuf>

namespace {

constinit std::atomic<std::ostream*> redirection = nullptr;

/// Takes every character and keeps none.
class DroppingBuffer final : public std::streambuf {
protected:
  int_type overflow(int_type letter) override { return traits_type::not_eof(letter); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

std::ostream& VKMHWBOutput::GetOut() {
  // Each thread has its own, so that callers on several threads never share its state.
  thread_local DroppingBuffer buffer;
  thread_local std::ostream dropped(&buffer);
  std::ostream* const stream = redirection;
  return stream ? *stream : dropped;
}

std::ostream* VKMHWBOutput::Redirect(std::ostream* stream) { return redirection.exchange(stream); }
