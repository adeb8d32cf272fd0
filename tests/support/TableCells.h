#pragma once

#include <vector>

#include "VKMCloudHashTab.h"

namespace vkm::test {

using TableCells = std::vector<const VKMCloudHTabCell*>;

/// The cells of `table` in its storage order, as `Next` walks them.
inline TableCells StorageOrder(const VKMCloudHashTab& table) {
  TableCells cells;
  for (auto* cell = table.Next(nullptr); cell; cell = table.Next(cell)) cells.push_back(cell);
  return cells;
}

}  // namespace vkm::test
