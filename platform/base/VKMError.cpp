/*
 * Builds the platform's exceptions and writes its diagnostics. An exception gets its text on
 * construction, either as given or looked up in a message catalog, but its source place only when
 * VKMError::Throw calls SetSource. VKMFatalError and VKMHWBnull throw nothing and write a line to
 * the message service instead; the first then aborts, the second returns to its caller.
 */
#include "platform/base/VKMError.h"

#include <cstdlib>
#include <ostream>
#include <string_view>
#include <utility>

#include "platform/base/VKMHWBOutput.h"
#include "platform/base/VKMMetaObject.h"
#include "platform/base/VKMMsgCatalog.h"

namespace {

constexpr int kInsufficientMemoryType = 4;

std::string FileName(const char* path) {
  const std::string_view text = path ? path : "";
  // Without a slash the search gives npos, and npos + 1 wraps to 0, so the whole text is kept:
  // "a/b.cpp" gives "b.cpp", and "b.cpp" stays as it is.
  return std::string(text.substr(text.find_last_of('/') + 1));
}

void Report(std::ostream& stream, const char* text, const std::source_location& where) {
  stream << (text ? text : "") << " (" << FileName(where.file_name()) << ':' << where.line()
         << ")\n"
         << std::flush;
}

}  // namespace

VKMError::VKMError(std::string message) : _message(std::move(message)) {}

// The class declares the key and the catalog before the message, and members are initialised in
// that order, so the look-up reads the stored strings and not the parameters already moved from.
VKMError::VKMError(std::string key, std::string catalog)
    : _key(std::move(key)),
      _catalog(std::move(catalog)),
      _message(
          VKMMsgCatalog::BuildMessage(_catalog.c_str(), _key.c_str(), _key.c_str()).AsStdString()) {
}

VKMError::~VKMError() = default;

const VKMMetaObject* VKMError::MetaObject() { return VKMMetaObject::Declare("VKMError", nullptr); }

const VKMMetaObject* VKMError::GetMetaObject() const { return MetaObject(); }

void VKMError::SetSource(const char* file, int line) {
  _file = FileName(file);
  _line = line;
}

VKMHWBIndexOutOfRangeError::VKMHWBIndexOutOfRangeError(int index, int first, int end)
    : VKMError("Index " + std::to_string(index) + " lies outside [" + std::to_string(first) + ", " +
               std::to_string(end) + ")"),
      _index(index),
      _first(first),
      _end(end) {}

VKMHWBIndexOutOfRangeError::~VKMHWBIndexOutOfRangeError() = default;

VKMCloudOperError::VKMCloudOperError(std::string key, std::string catalog)
    : VKMError(std::move(key), std::move(catalog)) {}

VKMCloudOperError::~VKMCloudOperError() = default;

VKMMathInputError::VKMMathInputError(std::string message) : VKMError(std::move(message)) {}

VKMMathInputError::~VKMMathInputError() = default;

void VKMFatalError(const char* text, std::source_location where) {
  // The program ends here, so the line is flushed: a caller's stream that buffers would lose it.
  Report(VKMHWBOutput::GetOut(), text, where);
  std::abort();
}

void VKMHWBnull(std::source_location where) {
  Report(VKMHWBOutput::GetOut(), "Unexpected null pointer", where);
}

namespace vkm {

void ThrowIndexError(int index, int size, std::source_location where) {
  // The end is exclusive: index 4 in a sequence of 3 gives "Index 4 lies outside [1, 4)".
  VKMError::Throw(VKMHWBIndexOutOfRangeError(index, 1, size + 1), where);
}

VKMCloudOperError InsufficientMemoryError() {
  VKMCloudOperError error("VKMCloudOperErrorTool.ERR_InsufficientMemory", "VKMCldResOperError");
  error.SetInformationOnErrorType(kInsufficientMemoryType);
  return error;
}

}  // namespace vkm
