#pragma once

#include <span>
#include <vector>

#include "platform/cloud/VKMCldUniCell.h"

/// Points in rows, with holes where none was measured. Rows and columns count from 1, and the
/// positions run row by row. `AddPoint` lengthens the last row; `RemovePointAt` clears a position.
class VKM_EXPORT VKMCldGrid final : public VKMCldUniCell {
  VKM_DECLARE_GEOMETRY(VKMCldGrid, VKMCldUniCell, 0xd213005)

  int GetRowCount() const;
  /// Of the longest row.
  int GetColumnCount() const;
  /// Both answer for holes too, and 0 out of range.
  int GetRowAt(int position) const;
  int GetColumnAt(int position) const;
  /// 0 outside the grid.
  int GetPosition(int column, int row) const;

  /// Appends a row of point numbers; one that the point set does not have, such as 0, is a hole.
  /// Answers the row's number.
  int AddRow(std::span<const int> numbers);
  /// Replaces the rows by those of `source`, with the data and point attributes of each position.
  void CopyFrom(const VKMCldGrid& source);

private:
  friend class VKMGeoFactory;
  explicit VKMCldGrid(VKMCldSetOfPoints& pointSet) : VKMCldUniCell(pointSet) {}

  void FreeContents() override;
  bool SurvivesCompaction(int) const override { return true; }
  /// The number of positions before a row; the row may be one past the last.
  int GetRowOffset(int row) const;

  std::vector<int> _rowOffsets;  // empty as long as `AddRow` has not been called
};
