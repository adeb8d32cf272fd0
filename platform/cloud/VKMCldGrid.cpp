/*
 * Lays rows over the flat positions of a uni-cell by storing how many positions come before each
 * row. Rows of 3 and 2 give the offsets 0 and 3, from which the row and column lookups are worked
 * out.
 */
#include "platform/cloud/VKMCldGrid.h"

#include <algorithm>

int VKMCldGrid::GetRowCount() const {
  return std::max(static_cast<int>(_rowOffsets.size()), GetPointCount() > 0 ? 1 : 0);
}

int VKMCldGrid::GetRowOffset(int row) const {
  // One row past the last answers the total, so subtracting neighbouring offsets also gives the
  // last row's length.
  if (row > GetRowCount()) return GetPointCount();
  return row == 1 ? 0 : _rowOffsets[row - 1];
}

int VKMCldGrid::GetColumnCount() const {
  int count = 0;
  for (int row = 1; row <= GetRowCount(); ++row) {
    count = std::max(count, GetRowOffset(row + 1) - GetRowOffset(row));
  }
  return count;
}

int VKMCldGrid::GetRowAt(int position) const {
  if (position < 1 || position > GetPointCount()) return 0;
  // With offsets 0 and 3, position 3 has one offset below it and is in row 1; position 4 has two
  // and is in row 2.
  const auto rowsBegun = std::ranges::lower_bound(_rowOffsets, position) - _rowOffsets.begin();
  return std::max(static_cast<int>(rowsBegun), 1);
}

int VKMCldGrid::GetColumnAt(int position) const {
  const int row = GetRowAt(position);
  return row == 0 ? 0 : position - GetRowOffset(row);
}

int VKMCldGrid::GetPosition(int column, int row) const {
  if (row < 1 || row > GetRowCount() || column < 1) return 0;
  const int offset = GetRowOffset(row);
  return column <= GetRowOffset(row + 1) - offset ? offset + column : 0;
}

int VKMCldGrid::AddRow(std::span<const int> numbers) {
  if (!GetPointSet()) return 0;
  // Points added before the first call form an implicit row 1, whose offset 0 is stored here ahead
  // of the new row's.
  _rowOffsets.resize(GetRowCount());
  _rowOffsets.push_back(GetPointCount());
  for (const int number : numbers) AppendPosition(GetPointSet()->Contains(number) ? number : 0);
  return GetRowCount();
}

void VKMCldGrid::CopyFrom(const VKMCldGrid& source) {
  if (&source == this || !GetPointSet()) return;
  ClearPositions();
  _rowOffsets = source._rowOffsets;
  std::vector<int> positions;
  // Holes are copied too, since the offsets count them.
  for (int position = 1; position <= source.GetPointCount(); ++position) {
    positions.push_back(AppendPositionOf(source, position));
  }
  CopyPointAttributes(source, positions);
}

void VKMCldGrid::FreeContents() {
  _rowOffsets = std::vector<int>();
  VKMCldUniCell::FreeContents();
}
