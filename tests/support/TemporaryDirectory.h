#pragma once

#include <string>
#include <string_view>

namespace vkm {

/// A new, empty directory that is deleted, with its contents, at the end of the scope.
class TemporaryDirectory {
public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::string& Path() const { return _path; }
  std::string Path(const std::string& name) const { return _path + "/" + name; }

  /// Writes a file, with the directories that its name holds, and answers its path.
  std::string Write(const std::string& name, std::string_view contents) const;
  /// Empty for a missing file.
  std::string Read(const std::string& name) const;

private:
  std::string _path;
};

}  // namespace vkm
