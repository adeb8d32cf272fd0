#pragma once

#include <vector>

#include "platform/cloud/VKMCldUniCell.h"

namespace vkm {

/// `GetUniCells`, except that a mesh without triangles gives itself too.
inline std::vector<const VKMCldUniCell*> UniCellsOf(const VKMCldGenEntity& entity) {
  if (const auto* cell = dynamic_cast<const VKMCldUniCell*>(&entity)) return {cell};
  const std::vector<VKMCldUniCell*> cells = entity.GetUniCells();
  return {cells.begin(), cells.end()};
}

}  // namespace vkm
