#pragma once

#include <cstdio>
#include <string>

#include "platform/base/VKMExport.h"

/// A named channel for development traces. Every call writes at once; null counts as empty.
class VKM_EXPORT VKMTrace {
public:
  /// `output` is the path of a file to append to, or "STDERR" or "STDOUT", which stand for the
  /// message service (`VKMHWBOutput`): the library leaves the program's own streams alone. Nothing
  /// is buffered, so the mode and the size of the buffer have no effect.
  VKMTrace(const char* name, const char* description, int mode, const char* output, int size);
  VKMTrace(const VKMTrace&) = delete;
  VKMTrace& operator=(const VKMTrace&) = delete;
  ~VKMTrace();

  const std::string& GetName() const { return _name; }
  const std::string& GetDescription() const { return _description; }
  const std::string& GetOutput() const { return _output; }

  /// A value follows its label directly: an integer as "%d", a double as "%g". A blank keeps an
  /// integer apart from a label that ends in a digit.
  void TraPut(const char* text);
  void TraPut(const char* label, int value);
  void TraPutF(const char* label, double value);
  /// The same, with a line end.
  void TraPutLN(const char* text);
  void TraPutLN(const char* label, int value);

private:
  void Write(const char* label, const char* tail);

  std::string _name;
  std::string _description;
  std::string _output;
  std::FILE* _file = nullptr;
};
