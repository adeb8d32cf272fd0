/*
 * Keeps the values of all named repositories in one process-wide `Store` and saves them as keyed
 * text files. A repository object holds only its name: an operation on its values builds a
 * `Locked`, which takes the store's mutex and finds the values, reading the file when the name is
 * new. Setting and preference objects of one name therefore share values. Writes stay in memory
 * until `SaveRepository`; `Commit` and `Rollback` copy between the present values and a second
 * set.
 */
#include "platform/base/VKMSysRepository.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMPath.h"
#include "platform/base/internal/Immortal.h"
#include "platform/base/internal/KeyedFile.h"

namespace {

// Values are held as they are saved: the name of their type, then each as a text.

template <class T>
constexpr const char* kTypeName = nullptr;
// The name is saved as the first text of its key, and `Read` compares it, so a changed name makes
// values in existing files unreadable.
template <>
constexpr const char* kTypeName<char> = "char";
template <>
constexpr const char* kTypeName<short> = "short";
template <>
constexpr const char* kTypeName<int> = "int";
template <>
constexpr const char* kTypeName<unsigned> = "unsigned";
template <>
constexpr const char* kTypeName<float> = "float";
template <>
constexpr const char* kTypeName<double> = "double";
template <>
constexpr const char* kTypeName<VKMString> = "string";
template <>
constexpr const char* kTypeName<VKMUnicodeString> = "text";

/// Numbers take their shortest form that reads back exactly, whatever the locale.
template <class T>
std::string Encode(const T& value) {
  if constexpr (vkm::SettingText<T>) {
    return value.AsStdString();
  } else {
    // The longest double, such as -2.2250738585072014e-308, takes 24 characters, so `to_chars`
    // cannot run out of room. A char is written as its number: 'A' becomes "65".
    constexpr int kLongestNumber = 32;
    char digits[kLongestNumber];
    return {digits, std::to_chars(digits, digits + kLongestNumber, value).ptr};
  }
}

template <class T>
bool Decode(const std::string& text, T& value) {
  if constexpr (vkm::SettingText<T>) {
    value = T(text);
    return true;
  } else {
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" stops early and "70000" is out of range for a
    // short, so both fail.
    return error == std::errc() && stop == end;
  }
}

struct Values {
  vkm::KeyedTexts present;
  vkm::KeyedTexts committed;
};

struct Store {
  std::mutex mutex;
  VKMUnicodeString chosenDirectory;
  std::map<VKMString, Values> byName;

  /// Empty for a user without a home.
  VKMUnicodeString Directory() const {
    if (!chosenDirectory.IsEmpty()) return chosenDirectory;
    const VKMUnicodeString configuration = VKMGetEnv("XDG_CONFIG_HOME");
    if (!configuration.IsEmpty()) return VKMMakePath(configuration, "vkm");
    const VKMUnicodeString home = VKMGetEnv("HOME");
    return home.IsEmpty() ? home : VKMMakePath(home, ".config/vkm");
  }

  /// Empty when the repository can have no file.
  std::string FileOf(const VKMString& name) const {
    const VKMUnicodeString directory = Directory();
    if (directory.IsEmpty() || !vkm::IsPlainFileName(name.AsStdString())) return {};
    return VKMMakePath(directory, name.ConvertToChar()).AsStdString() + ".settings";
  }

  Values& ValuesOf(const VKMString& name) {
    const auto [entry, isNew] = byName.try_emplace(name);
    // Only a new name reads the file, so a missing or malformed one leaves both sets empty and is
    // not tried again until `VKMSetSettingsDirectory` clears the map.
    if (isNew) {
      if (const auto saved = vkm::ReadKeyedFile(FileOf(name))) entry->second = {*saved, *saved};
    }
    return entry->second;
  }
};

/// The values of one repository, under the store's lock.
struct Locked {
  explicit Locked(const VKMString& name) : values(store.ValuesOf(name)) {}

  // Members are initialised in the order of their declaration, so `values` must stay last:
  // `ValuesOf` changes the map and needs the lock.
  Store& store = vkm::Immortal<Store>();
  const std::lock_guard<std::mutex> lock{store.mutex};
  Values& values;
};

template <class Kind>
Kind* SharedRepository(const char* name) {
  struct Objects {
    std::mutex mutex;
    std::map<std::string, Kind> byName;
  };
  if (!name || !vkm::IsPlainFileName(name)) return nullptr;
  auto& objects = vkm::Immortal<Objects>();
  const std::lock_guard lock(objects.mutex);
  // `try_emplace` builds the object only for a new name, and a map never moves its nodes, so the
  // pointer stays valid. `Objects` is local to the template, which gives each kind its own map.
  return &objects.byName.try_emplace(name, name).first->second;
}

/// A repository that no `Release` destroys.
template <class Kind>
class Permanent : public Kind {
public:
  using Kind::Kind;

private:
  // The object lies inside a map node, not in an allocation of its own, so the inherited `delete
  // this` must not run.
  void OnLastRelease() const override {}
};

template <class T>
bool AreAllSet(T* const* pointers, int count) {
  return pointers && count >= 0 &&
         std::find(pointers, pointers + count, nullptr) == pointers + count;
}

}  // namespace

void VKMSetSettingsDirectory(const VKMUnicodeString& directory) {
  auto& store = vkm::Immortal<Store>();
  const std::lock_guard lock(store.mutex);
  store.chosenDirectory = directory;
  // Drops unsaved values too. References into the map are used only under this lock, so none is
  // left dangling.
  store.byName.clear();
}

namespace vkm {

void Repository::Commit() {
  const Locked locked(_name);
  locked.values.committed = locked.values.present;
}

void Repository::Rollback() {
  const Locked locked(_name);
  locked.values.present = locked.values.committed;
}

// The committed values stay, so a `Rollback` brings them back.
void Repository::ResetToAdminValues() { Locked(_name).values.present.clear(); }

HRESULT Repository::SaveRepository(const char* name) {
  const VKMString fileName = name ? name : _name;
  if (!IsPlainFileName(fileName.AsStdString())) return E_INVALIDARG;
  // The present values are written, committed or not. Another repository already in memory under
  // `name` keeps its own values and does not see the new file.
  const Locked locked(_name);
  if (FAILED(_VKMCreateDirectory(locked.store.Directory()))) return E_FAIL;
  return WriteKeyedFile(locked.store.FileOf(fileName), locked.values.present) ? S_OK : E_FAIL;
}

HRESULT Repository::GetInfo(const char* key, VKMSettingInfo* info) const {
  if (!key || !info) return E_INVALIDARG;
  if (!Locked(_name).values.present.contains(key)) return E_FAIL;
  *info = VKMSettingInfo();
  return S_OK;
}

template <SettingValue T>
int Repository::Read(const char* key, T* values, int count) const {
  if (!key || !values || count < 0) return 0;
  const Locked locked(_name);
  const auto found = locked.values.present.find(key);
  if (found == locked.values.present.end()) return 0;
  const std::vector<std::string>& texts = found->second;
  if (texts.empty() || texts.front() != kTypeName<T>) return 0;

  // A count of 5 with 3 saved values fills 3 and still answers 1. Decoding goes to a buffer first,
  // so a bad text leaves the caller's values as they were.
  std::vector<T> decoded(std::min<std::size_t>(count, texts.size() - 1));
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    if (!Decode(texts[i + 1], decoded[i])) return 0;
  }
  std::ranges::move(decoded, values);
  return 1;
}

template <SettingValue T>
int Repository::Write(const char* key, const T* values, int count) {
  if (!key || !values || count < 0) return 0;
  std::vector<std::string> texts = {kTypeName<T>};
  for (int i = 0; i < count; ++i) texts.push_back(Encode(values[i]));
  Locked(_name).values.present[key] = std::move(texts);
  return 1;
}

template <SettingText T>
int Repository::Read(const char* key, T* const* values, int count) const {
  if (!AreAllSet(values, count)) return 0;
  std::vector<T> texts;
  // Starts from the caller's texts, since all are copied back: those beyond the saved values, or
  // all after a failure, keep what they had.
  for (int i = 0; i < count; ++i) texts.push_back(*values[i]);
  const int done = Read(key, texts.data(), count);
  for (int i = 0; i < count; ++i) *values[i] = texts[i];
  return done;
}

template <SettingText T>
int Repository::Write(const char* key, const T* const* values, int count) {
  if (!AreAllSet(values, count)) return 0;
  std::vector<T> texts;
  for (int i = 0; i < count; ++i) texts.push_back(*values[i]);
  return Write(key, texts.data(), count);
}

// The header only declares these templates, so each accepted type is instantiated here. With
// `VKMString* const` as the item, the macro's text gives `const VKMString* const*` for `Write`,
// which selects the overload for arrays of pointers.
#define VKM_INSTANTIATE(Type, Item)                                   \
  template int Repository::Read<Type>(const char*, Item*, int) const; \
  template int Repository::Write<Type>(const char*, const Item*, int)
VKM_INSTANTIATE(char, char);
VKM_INSTANTIATE(short, short);
VKM_INSTANTIATE(int, int);
VKM_INSTANTIATE(unsigned, unsigned);
VKM_INSTANTIATE(float, float);
VKM_INSTANTIATE(double, double);
VKM_INSTANTIATE(VKMString, VKMString);
VKM_INSTANTIATE(VKMString, VKMString* const);
VKM_INSTANTIATE(VKMUnicodeString, VKMUnicodeString);
VKM_INSTANTIATE(VKMUnicodeString, VKMUnicodeString* const);
#undef VKM_INSTANTIATE

}  // namespace vkm

VKMSysSettingRepository* VKMSysSettingRepository::GetRepository(const char* name) {
  return SharedRepository<Permanent<VKMSysSettingRepository>>(name);
}

VKMSysPreferenceRepository* VKMSysPreferenceRepository::GetPreferenceRepository(const char* name) {
  return SharedRepository<Permanent<VKMSysPreferenceRepository>>(name);
}
