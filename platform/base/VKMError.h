#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <type_traits>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"

class VKMMetaObject;

/// Base of every exception of the platform and the library. Raise with `Throw`, catch by reference.
class VKM_EXPORT VKMError : public std::exception {
public:
  /// An error that carries its own text.
  explicit VKMError(std::string message);
  /// An error whose text is the entry `key` of a message catalog, or the key if there is none.
  VKMError(std::string key, std::string catalog);
  ~VKMError() override;

  /// Throws `error`, with its own type, marked with the place given.
  template <class Error>
  [[noreturn]] static void Throw(Error error, const char* file, int line) {
    static_assert(std::is_base_of_v<VKMError, Error>);
    static_cast<VKMError&>(error).SetSource(file, line);
    throw error;
  }
  /// Throws `error`, marked with the caller's place.
  template <class Error>
  [[noreturn]] static void Throw(Error error,
                                 std::source_location where = std::source_location::current()) {
    Throw(std::move(error), where.file_name(), static_cast<int>(where.line()));
  }

  const char* what() const noexcept override { return _message.c_str(); }
  const std::string& GetMessageKey() const { return _key; }
  const std::string& GetMessageCatalog() const { return _catalog; }
  /// Name of the raising source file, without its directory; empty until thrown.
  const std::string& GetSourceFileName() const { return _file; }
  int GetSourceLineNumber() const { return _line; }

  static const VKMMetaObject* MetaObject();
  virtual const VKMMetaObject* GetMetaObject() const;

private:
  void SetSource(const char* file, int line);

  std::string _key;
  std::string _catalog;
  std::string _message;
  std::string _file;
  int _line = 0;
};

/// A position outside [first, end).
class VKM_EXPORT VKMHWBIndexOutOfRangeError : public VKMError {
public:
  VKMHWBIndexOutOfRangeError(int index, int first, int end);
  ~VKMHWBIndexOutOfRangeError() override;

  int GetIndex() const { return _index; }
  int GetFirst() const { return _first; }
  int GetEnd() const { return _end; }

private:
  int _index;
  int _first;
  int _end;
};

/// Failure of an operator on clouds or meshes.
class VKM_EXPORT VKMCloudOperError : public VKMError {
public:
  VKMCloudOperError(std::string key, std::string catalog);
  ~VKMCloudOperError() override;

  void SetInformationOnErrorType(int type) { _type = type; }
  /// 0 unless set.
  int GetInformationOnErrorType() const { return _type; }

private:
  int _type = 0;
};

/// An argument that a mathematical operation cannot work with.
class VKM_EXPORT VKMMathInputError : public VKMError {
public:
  explicit VKMMathInputError(std::string message);
  ~VKMMathInputError() override;
};

/// Writes `text` and where it was called to the message service (`VKMHWBOutput`), which drops it
/// unless the program redirects it, and aborts, in every build type.
[[noreturn]] VKM_EXPORT void VKMFatalError(
    const char* text, std::source_location where = std::source_location::current());

/// Reports an unexpected null pointer on the message service (`VKMHWBOutput`) and returns.
VKM_EXPORT void VKMHWBnull(std::source_location where = std::source_location::current());

/// Ends the program on a programming error, in every build type. Bad input deserves a status.
#define VKM_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : VKMFatalError("AssertionFailed:" #condition))

namespace vkm {

/// Raises the index error (index, 1, size + 1) of a sequence that counts from 1.
[[noreturn]] VKM_EXPORT void ThrowIndexError(
    int index, int size, std::source_location where = std::source_location::current());

/// Raises the index error unless `index` lies in 1..size.
inline void CheckIndex(int index, int size,
                       std::source_location where = std::source_location::current()) {
  if (index < 1 || index > size) [[unlikely]]
    ThrowIndexError(index, size, where);
}

/// The `VKMCloudOperError` for exhausted memory (error type 4), ready for `VKMError::Throw`.
VKM_EXPORT VKMCloudOperError InsufficientMemoryError();

}  // namespace vkm
