#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/poly/IndexedMesh.h"

namespace vkm {

struct ObjContents {
  IndexedMesh mesh;
  /// Groups count from 0, in the order of their first triangles; none is empty.
  std::vector<int> groupOfTriangle;
  int groupCount = 0;
};

/// Why a file is refused: the line from 1, or 0 for the file as a whole, and the reason.
struct ObjError {
  int line = 0;
  std::string reason;

  /// "line 12: ..." or the reason alone.
  std::string Describe() const;
};

struct ObjReading {
  std::optional<ObjContents> contents;  ///< None for a file that `VKMPolyFileOBJ::Read` refuses.
  ObjError error;                       ///< Set when there are no contents.
};

/// The longest line, or record continued over lines, that a file may hold. It leaves room for a
/// face of a few million corners, and keeps an endless line from taking all memory.
constexpr std::size_t kLongestObjLine = std::size_t{1} << 26;

/// A refusal's reason also goes to the message service, after the file's path.
ObjReading ParseObjFile(const std::string& path);

}  // namespace vkm
