#pragma once

#include <concepts>

#include "platform/base/VKMBaseUnknown.h"
#include "platform/base/VKMString.h"

/// What a repository tells about one key.
class VKMSettingInfo {
public:
  /// "V" for a key that can be changed; there are no administrators here to lock one.
  char GetLock() const { return _lock; }
  void SetLock(char lock) { _lock = lock; }

private:
  char _lock = 'V';
};

/// Sets the directory of the saved repositories; empty returns to `vkm` in the user's configuration
/// directory. Every repository drops its values and reads its file again at its next use.
VKM_EXPORT void VKMSetSettingsDirectory(const VKMUnicodeString& directory);

namespace vkm {

template <class T, class... Types>
concept OneOf = (std::same_as<T, Types> || ...);
template <class T>
concept SettingText = OneOf<T, VKMString, VKMUnicodeString>;
template <class T>
concept SettingValue = SettingText<T> || OneOf<T, char, short, int, unsigned, float, double>;

/// Typed values by key, which all objects of one name share. They are read from the repository's
/// file at first use; a damaged file counts as none. Safe from any thread.
///
/// Reading and writing answer 1 when done, else 0. Any key can be written, and a new type replaces
/// the old. A read fills at most as many values as were written, and none for a missing key or
/// another type.
class VKM_EXPORT Repository : public VKMBaseUnknown {
public:
  const VKMString& GetName() const { return _name; }

  /// Makes the present values those to which `Rollback` returns.
  void Commit();
  void Rollback();
  /// Drops all values.
  void ResetToAdminValues();
  /// Writes the present values to the repository's file, or to that of the repository `name`.
  /// E_INVALIDARG for a name with a path separator, E_FAIL when the file cannot be written.
  HRESULT SaveRepository(const char* name = nullptr);

  /// E_FAIL for a missing key, E_INVALIDARG for a null argument.
  HRESULT GetInfo(const char* key, VKMSettingInfo* info) const;

protected:
  explicit Repository(const char* name) : _name(name) {}

  template <SettingValue T>
  int Read(const char* key, T* values, int count) const;
  template <SettingValue T>
  int Write(const char* key, const T* values, int count);

  /// The same through arrays of pointers, none of which may be null.
  template <SettingText T>
  int Read(const char* key, T* const* values, int count) const;
  template <SettingText T>
  int Write(const char* key, const T* const* values, int count);

private:
  VKMString _name;
};

}  // namespace vkm

/// The settings of an application.
class VKM_EXPORT VKMSysSettingRepository : public vkm::Repository {
public:
  VKM_DECLARE_CLASS(VKMSysSettingRepository, VKMBaseUnknown)

  explicit VKMSysSettingRepository(const char* name) : Repository(name) {}

  /// An object that lives as long as the program and needs no `Release`. Null for a name that is
  /// null, empty or holds a path separator.
  static VKMSysSettingRepository* GetRepository(const char* name);

  template <vkm::SettingValue T>
  int ReadAttr(const char* key, T* values, int count = 1) const {
    return Read(key, values, count);
  }
  template <vkm::SettingValue T>
  int WriteAttr(const char* key, const T* values, int count = 1) {
    return Write(key, values, count);
  }
};

/// The choices that an application remembers for its user.
class VKM_EXPORT VKMSysPreferenceRepository : public vkm::Repository {
public:
  VKM_DECLARE_CLASS(VKMSysPreferenceRepository, VKMBaseUnknown)

  explicit VKMSysPreferenceRepository(const char* name) : Repository(name) {}

  /// As `VKMSysSettingRepository::GetRepository`.
  static VKMSysPreferenceRepository* GetPreferenceRepository(const char* name);

  /// `values` points to numbers, to strings, or to pointers to strings.
  template <class T>
  int ReadPreference(const char* key, T* values, int count = 1) const {
    return Read(key, values, count);
  }
  template <class T>
  int WritePreference(const char* key, const T* values, int count = 1) {
    return Write(key, values, count);
  }
};
