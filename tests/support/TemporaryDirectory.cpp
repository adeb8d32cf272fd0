/*
 * Makes a uniquely named directory under the system's temporary path, writes and reads files in it
 * by relative name, and deletes it on destruction.
 */
#include "tests/support/TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vkm {

TemporaryDirectory::TemporaryDirectory()
    : _path(std::filesystem::temp_directory_path() / "varnholt-XXXXXX") {
  // mkdtemp replaces the six X's in the buffer itself, so `_path` holds the real name afterwards.
  if (!mkdtemp(_path.data())) throw std::runtime_error("Cannot create " + _path);
}

TemporaryDirectory::~TemporaryDirectory() {
  // The error_code overload keeps a failed deletion from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::string TemporaryDirectory::Write(const std::string& name, std::string_view contents) const {
  const std::filesystem::path path = Path(name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

std::string TemporaryDirectory::Read(const std::string& name) const {
  std::ostringstream contents;
  contents << std::ifstream(Path(name), std::ios::binary).rdbuf();
  return contents.str();
}

}  // namespace vkm
