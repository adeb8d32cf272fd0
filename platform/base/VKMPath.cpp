#include "platform/base/VKMPath.h"

#include <algorithm>
#include <filesystem>

VKMUnicodeString VKMMakePath(const VKMUnicodeString& directory, const VKMUnicodeString& name) {
  if (directory.IsEmpty() || directory.AsStdString().ends_with('/')) return directory + name;
  return directory + "/" + name;
}

void VKMSplitPath(const VKMUnicodeString& path, VKMUnicodeString& directory,
                  VKMUnicodeString& name) {
  const std::string text = path.AsStdString();
  const std::size_t cut = text.rfind('/');
  const bool bare = cut == std::string::npos;
  directory = VKMUnicodeString(text.substr(0, bare ? 0 : std::max<std::size_t>(cut, 1)));
  name = VKMUnicodeString(text.substr(bare ? 0 : cut + 1));
}

HRESULT _VKMFileAccess(const VKMUnicodeString& path) {
  std::error_code error;
  return std::filesystem::exists(path.AsStdString(), error) ? S_OK : E_FAIL;
}

HRESULT _VKMCreateDirectory(const VKMUnicodeString& path) {
  std::error_code error;
  std::filesystem::create_directories(path.AsStdString(), error);
  return std::filesystem::is_directory(path.AsStdString(), error) ? S_OK : E_FAIL;
}
