#include "platform/base/VKMMsgCatalog.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>
#include <numeric>

#include "platform/base/VKMPath.h"
#include "platform/base/internal/Immortal.h"
#include "platform/base/internal/KeyedFile.h"

namespace {

/// The file that holds this code: the shared library, or a program that links its objects.
std::filesystem::path OwnBinary() {
  static const char anchor = 0;
  Dl_info info;
  void* map = nullptr;
  const char* name =
      dladdr1(&anchor, &info, &map, RTLD_DL_LINKMAP) ? static_cast<link_map*>(map)->l_name : "";
  std::error_code error;
  // The loader gives the program itself no name.
  return std::filesystem::canonical(*name != '\0' ? name : "/proc/self/exe", error);
}

struct ResourceDirectory {
  VKMUnicodeString path{(OwnBinary().parent_path() / "../share/varnholt/resources").native()};
};

// The library's path may be relative: resolve it at load, before the program changes directory.
[[maybe_unused]] const ResourceDirectory& kResolvedAtLoad = vkm::Immortal<ResourceDirectory>();

struct LoadedCatalogs {
  std::mutex mutex;
  std::map<VKMString, VKMMsgCatalog> byName;
};

}  // namespace

int VKMMsgCatalog::LoadMsgCatalog(const VKMString& name, const VKMUnicodeString& directory) {
  _texts.clear();
  if (!vkm::IsPlainFileName(name.AsStdString())) return 0;
  const VKMUnicodeString path =
      VKMMakePath(directory.IsEmpty() ? vkm::Immortal<ResourceDirectory>().path : directory,
                  VKMUnicodeString(name.AsStdString() + ".catalog"));
  const auto entries = vkm::ReadKeyedFile(path.AsStdString());
  if (!entries) return 0;
  for (const auto& [key, pieces] : *entries) {
    _texts.emplace(VKMString(key), std::accumulate(pieces.begin(), pieces.end(), std::string()));
  }
  return 1;
}

VKMUnicodeString VKMMsgCatalog::GetCatalogMsg(const VKMString& key) const {
  const auto found = _texts.find(key);
  return found == _texts.end() ? VKMUnicodeString() : found->second;
}

VKMUnicodeString VKMMsgCatalog::BuildMessage(const VKMString& catalogName, const VKMString& key,
                                             const VKMUnicodeString& fallback) {
  auto& loaded = vkm::Immortal<LoadedCatalogs>();
  const std::lock_guard lock(loaded.mutex);
  const auto [entry, isNew] = loaded.byName.try_emplace(catalogName);
  VKMMsgCatalog& catalog = entry->second;
  if (isNew) catalog.LoadMsgCatalog(catalogName);
  return catalog._texts.contains(key) ? catalog.GetCatalogMsg(key) : fallback;
}
