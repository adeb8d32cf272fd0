#pragma once

#include "platform/base/VKMSysRepository.h"

/// A typed view of a preference repository. Reading and writing answer 1 when done; a read that
/// fails leaves its values untouched.
class VKM_EXPORT VKMCldSetting : public VKMSysPreferenceRepository {
public:
  VKM_DECLARE_CLASS(VKMCldSetting, VKMSysPreferenceRepository, "VKMVarnholtResources")

  /// The one view of the preference repository of that name, or null when the platform refuses the
  /// name. It lives as long as the library, and the caller gets no reference.
  static VKMCldSetting* GetCldRepository(const char* name);

  /// An array of char, short, int, unsigned int, float or double, or of pointers to `VKMString` or
  /// `VKMUnicodeString`.
  template <class Value>
  int ReadCldSetting(const char* key, Value* values, int count) const {
    return ReadPreference(key, values, count);
  }
  template <class Value>
  int WriteCldSetting(const char* key, const Value* values, int count) {
    return WritePreference(key, values, count);
  }

  int ReadCldSetting(const char* key, VKMString* value) const;
  int WriteCldSetting(const char* key, const VKMString* value);
  int ReadCldSetting(const char* key, VKMUnicodeString* value) const;
  int WriteCldSetting(const char* key, const VKMUnicodeString* value);

  /// A byte is stored as an int, of which reading keeps the low eight bits.
  int ReadCldSetting(const char* key, unsigned char* value) const;
  int WriteCldSetting(const char* key, const unsigned char* value);

  /// Writes the values to the file of the repository `name`, or to this one's own for null.
  HRESULT SaveCldRepository(const char* name);

private:
  explicit VKMCldSetting(const char* name);
};
