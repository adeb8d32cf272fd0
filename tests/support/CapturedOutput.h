#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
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

/// Collects what reaches `std::cerr`'s buffer until the end of the scope, and then puts back the
/// buffer that the stream had.
class CapturedErrorStream {
public:
  CapturedErrorStream() = default;
  CapturedErrorStream(const CapturedErrorStream&) = delete;
  CapturedErrorStream& operator=(const CapturedErrorStream&) = delete;
  ~CapturedErrorStream() { std::cerr.rdbuf(_previous); }

  std::string Text() const { return _buffer.str(); }
  std::streambuf* Buffer() { return &_buffer; }

private:
  std::stringbuf _buffer;
  std::streambuf* _previous = std::cerr.rdbuf(&_buffer);
};

}  // namespace vkm
