#pragma once

#include <iostream>
#include <mutex>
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
/// buffer that the stream had. It takes each write whole, from several threads at once, as the
/// buffer of the standard stream does.
class CapturedErrorStream {
public:
  CapturedErrorStream() = default;
  CapturedErrorStream(const CapturedErrorStream&) = delete;
  CapturedErrorStream& operator=(const CapturedErrorStream&) = delete;
  ~CapturedErrorStream() { std::cerr.rdbuf(_previous); }

  std::string Text() const { return _buffer.Text(); }
  std::streambuf* Buffer() { return &_buffer; }

private:
  class SharedBuffer final : public std::streambuf {
  public:
    std::string Text() const {
      const std::scoped_lock lock(_mutex);
      return _text;
    }

  protected:
    int_type overflow(int_type letter) override {
      if (traits_type::eq_int_type(letter, traits_type::eof())) return traits_type::not_eof(letter);
      const std::scoped_lock lock(_mutex);
      _text += traits_type::to_char_type(letter);
      return letter;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
      const std::scoped_lock lock(_mutex);
      _text.append(text, count);
      return count;
    }

  private:
    mutable std::mutex _mutex;
    std::string _text;
  };

  SharedBuffer _buffer;
  std::streambuf* _previous = std::cerr.rdbuf(&_buffer);
};

}  // namespace vkm
