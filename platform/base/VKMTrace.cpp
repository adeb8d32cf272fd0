#include "platform/base/VKMTrace.h"

#include <ostream>
#include <sstream>
#include <string_view>

#include "platform/base/VKMHWBOutput.h"

namespace {

/// The text that follows `label`, kept apart from a number that ends it.
std::string IntegerAfter(const char* label, int value) {
  const std::string_view text = label ? label : "";
  const bool endsInDigit = !text.empty() && text.back() >= '0' && text.back() <= '9';
  return (endsInDigit ? " " : "") + std::to_string(value);
}

}  // namespace

VKMTrace::VKMTrace(const char* name, const char* description, int, const char* output, int)
    : _name(name ? name : ""),
      _description(description ? description : ""),
      _output(output ? output : "") {}

VKMTrace::~VKMTrace() {
  if (_file) std::fclose(_file);
}

void VKMTrace::Write(const char* label, const char* tail) {
  // The standard streams belong to the program: a trace named for them goes to the message service.
  if (_output == "STDERR" || _output == "STDOUT") {
    VKMHWBOutput::GetOut() << (label ? label : "") << tail << std::flush;
    return;
  }
  std::FILE* stream = _file;
  // A trace that stays silent leaves no file behind.
  if (!stream) stream = _file = std::fopen(_output.c_str(), "a");
  if (!stream) return;
  std::fprintf(stream, "%s%s", label ? label : "", tail);
  std::fflush(stream);
}

void VKMTrace::TraPut(const char* text) { Write(text, ""); }

void VKMTrace::TraPut(const char* label, int value) {
  Write(label, IntegerAfter(label, value).c_str());
}

void VKMTrace::TraPutF(const char* label, double value) {
  Write(label, (std::ostringstream() << value).str().c_str());
}

void VKMTrace::TraPutLN(const char* text) { Write(text, "\n"); }

void VKMTrace::TraPutLN(const char* label, int value) {
  Write(label, (IntegerAfter(label, value) + '\n').c_str());
}
