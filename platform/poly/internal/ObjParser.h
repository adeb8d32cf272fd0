#pragma once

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

/// None for a file that `VKMPolyFileOBJ::Read` refuses.
std::optional<ObjContents> ParseObjFile(const std::string& path);

}  // namespace vkm
