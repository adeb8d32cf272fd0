#pragma once

#include <sstream>
#include <string>

#include "platform/base/VKMHWBOutput.h"

namespace vkm {

/// Collects what operators write to `VKMHWBOutput` until the end of the scope.
class CapturedOutput {
public:
  CapturedOutput() = default;
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput() { VKMHWBOutput::Redirect(_previous); }

  std::string Text() const { return _stream.str(); }

private:
  mutable std::ostringstream _stream;
  std::ostream* _previous = VKMHWBOutput::Redirect(&_stream);
};

}  // namespace vkm
