/*
 * Gives typed access to a named preference repository through one shared view object per name. The
 * view passes reads and writes on to its base class, and bytes travel as int on the way.
 */
#include "VKMCldSetting.h"

#include <map>

VKMCldSetting::VKMCldSetting(const char* name) : VKMSysPreferenceRepository(name) {}

VKMCldSetting* VKMCldSetting::GetCldRepository(const char* name) {
  if (!GetPreferenceRepository(name)) return nullptr;
  static std::map<VKMString, VKMRef<VKMCldSetting>> views;
  // The map holds the reference, so callers get a pointer they do not own, and the same name gives
  // the same view again.
  VKMRef<VKMCldSetting>& view = views[name];
  if (!view) view = VKMRef<VKMCldSetting>::Adopt(new VKMCldSetting(name));
  return view;
}

int VKMCldSetting::ReadCldSetting(const char* key, VKMString* value) const {
  return ReadPreference(key, value);
}

int VKMCldSetting::WriteCldSetting(const char* key, const VKMString* value) {
  return WritePreference(key, value);
}

int VKMCldSetting::ReadCldSetting(const char* key, VKMUnicodeString* value) const {
  return ReadPreference(key, value);
}

int VKMCldSetting::WriteCldSetting(const char* key, const VKMUnicodeString* value) {
  return WritePreference(key, value);
}

int VKMCldSetting::ReadCldSetting(const char* key, unsigned char* value) const {
  if (!value) return 0;
  // Starts from the caller's byte, so a read that stores nothing leaves that byte as it was.
  int stored = *value;
  const int status = ReadPreference(key, &stored);
  *value = static_cast<unsigned char>(stored);
  return status;
}

int VKMCldSetting::WriteCldSetting(const char* key, const unsigned char* value) {
  if (!value) return 0;
  const int stored = *value;
  return WritePreference(key, &stored);
}

HRESULT VKMCldSetting::SaveCldRepository(const char* name) { return SaveRepository(name); }
