#include "platform/base/VKMHWBOutput.h"

#include <atomic>
#include <iostream>

namespace {

constinit std::atomic<std::ostream*> redirection = nullptr;

}  // namespace

std::ostream& VKMHWBOutput::GetOut() {
  // A static initialiser may call before this file's own has set the standard streams up.
  static const std::ios_base::Init standardStreams;
  std::ostream* const stream = redirection;
  return stream ? *stream : std::cout;
}

std::ostream* VKMHWBOutput::Redirect(std::ostream* stream) { return redirection.exchange(stream); }
