#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/cloud/SlotTable.h"
#include "platform/cloud/VKMCldAttribute.h"
#include "platform/cloud/VKMCldCell.h"

class VKMCldPointAttributes;

namespace vkm {
class PositionIndex;
}

/// Red, green, blue and a fourth component of the caller's.
using VKMCldColor = std::array<std::uint8_t, 4>;

/// The three flags of a position. Only the first has a meaning here, and only it is set at first.
enum class VKMCldPointFlag { Active, Second, Third };

/// A cell that lists points at *positions* from 1, with data for each position.
///
/// A removed position is a *hole*, with point number 0; the others are *valid*. A valid position is
/// *active* while its first flag is set. Removing renumbers nothing; `Compact` does.
class VKM_EXPORT VKMCldUniCell : public VKMCldCell {
  VKM_DECLARE_GEOMETRY(VKMCldUniCell, VKMCldCell, 0xd210004)

  ~VKMCldUniCell() override;

  // Positions and point numbers

  /// The highest position, holes included.
  int GetPointCount() const final { return static_cast<int>(_numbers.size()); }
  int GetValidPointCount() const { return _validCount; }
  int GetActivePointCount() const final { return _activeCount; }

  bool IsValidAt(int position) const { return GetPointNumberAt(position) != 0; }
  bool IsActiveAt(int position) const { return HasFlagAt(position, VKMCldPointFlag::Active); }
  int GetPointNumberAt(int position) const {
    return position >= 1 && position <= GetPointCount() ? _numbers[position - 1] : 0;
  }
  /// The first position that lists the point, or 0, in constant time.
  int GetPositionByNumber(int number) const;
  bool IsListedByNumber(int number) const final { return GetPositionByNumber(number) != 0; }
  bool IsActiveByNumber(int number) const final;

  /// Rising, without the holes, and in step with the lists of point numbers and of points.
  std::vector<int> GetPositions() const;
  std::vector<int> GetActivePositions() const;
  std::vector<int> GetPointNumbers() const final;
  std::vector<int> GetActivePointNumbers() const final;
  std::vector<int> GetInactivePointNumbers() const final;

  // Coordinates

  VKMMathPoint GetPointAt(int position) const {
    const int number = GetPointNumberAt(position);
    return number != 0 ? GetPointSet()->GetPoint(number) : GetPointWithoutNumber(position);
  }
  /// Moves the point in every cell that lists it.
  void SetPointAt(int position, const VKMMathPoint& point) {
    SetPointByNumber(GetPointNumberAt(position), point);
  }

  // Edits. Nothing is ever merged.

  /// Appends a new point to the point set and answers its position in the cell.
  int AddPoint(const VKMMathPoint& point);
  /// Answers the new position, or 0 when the point set has no such number.
  int AddPointByNumber(int number);
  void AddPoints(std::span<const VKMMathPoint> points);
  /// Three coordinates for each point.
  void AddPoints(std::span<const double> xyz);
  void AddPoints(std::span<const float> xyz);

  /// Leaves a hole, without data or records. A mesh loses the triangles around it.
  virtual bool RemovePointAt(int position);
  /// Closes the holes among the positions and a mesh's triangles, keeping their order and unused
  /// vertices. No point number changes. A grid keeps its holes, which give it its shape.
  void Compact();

  // Data of a valid position

  bool HasFlagAt(int position, VKMCldPointFlag flag) const {
    return IsValidAt(position) && ((_toggledFlags.Get(position) ^ kInitialFlags) & Bit(flag)) != 0;
  }
  void SetFlagAt(int position, VKMCldPointFlag flag, bool isSet);
  void SetActiveAt(int position, bool isActive) {
    SetFlagAt(position, VKMCldPointFlag::Active, isActive);
  }

  /// Writing `std::nullopt` removes a colour or a byte.
  std::optional<VKMCldColor> GetColorAt(int position) const { return _colors.Get(position); }
  void SetColorAt(int position, const std::optional<VKMCldColor>& color);
  /// Takes a pass over the cell.
  int GetColoredPointCount() const;
  std::optional<std::uint8_t> GetByteAt(int position) const { return _bytes.Get(position); }
  void SetByteAt(int position, std::optional<std::uint8_t> value);
  /// Empty for none.
  std::string GetTextAt(int position) const { return _texts.Get(position); }
  void SetTextAt(int position, std::string text);

  /// Gives a position the flags, colour, byte and text that `source` has at one of its own.
  void CopyDataAt(int position, const VKMCldUniCell& source, int sourcePosition);

  /// The head of the position's chain of records, or null.
  VKMCldAttribute* GetRecordAt(int position) const { return _records.Get(position); }
  /// Takes `head` over and gives up the former one, which the caller chains or deletes. Answers
  /// false, and takes nothing, when the position is not valid.
  bool SetRecordAt(int position, VKMCldAttribute* head);

protected:
  explicit VKMCldUniCell(VKMCldSetOfPoints& pointSet);
  void FreeContents() override;
  void CopyPointsTo(VKMCldSetOfPoints& target, PointCopies& copies) override;

  /// Lists a point of the set, or a hole for 0, at a position up to one past the last.
  int InsertPosition(int position, int number);
  int AppendPosition(int number) { return InsertPosition(GetPointCount() + 1, number); }
  /// Appends a position of `source` with its data, copying the point if it is of another set.
  int AppendPositionOf(const VKMCldUniCell& source, int sourcePosition);
  /// Copies the point attributes that `source` has at `sourcePositions` to positions 1, 2, ...
  void CopyPointAttributes(const VKMCldUniCell& source, std::span<const int> sourcePositions);
  bool SwapPositions(int first, int second);
  /// Drops all positions; numbering starts again at 1.
  void ClearPositions();
  const vkm::PositionIndex& GetPositionIndex() const;

private:
  static constexpr std::uint8_t kInitialFlags = 1;

  static constexpr std::uint8_t Bit(VKMCldPointFlag flag) { return 1U << static_cast<int>(flag); }

  void CollectCells(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const override;
  virtual VKMMathPoint GetPointWithoutNumber(int position) const;
  virtual bool SurvivesCompaction(int position) const { return IsValidAt(position); }
  /// `newPositions[old]` is the new number of each position, or 0.
  virtual void PositionsRenumbered(std::span<const int> newPositions);

  template <class Visitor>
  void ForEachTable(const Visitor& visit);
  void Renumber(std::span<const int> newPositions);
  std::vector<VKMCldPointAttributes*> GetPointAttributes() const;

  std::vector<int> _numbers;
  int _validCount = 0;
  int _activeCount = 0;
  vkm::SlotTable<std::uint8_t> _toggledFlags;  // those that differ from kInitialFlags
  vkm::SlotTable<std::optional<VKMCldColor>> _colors;
  vkm::SlotTable<std::optional<std::uint8_t>> _bytes;
  vkm::SlotTable<std::string> _texts;
  vkm::SlotTable<VKMCldAttribute*> _records;
  mutable std::unique_ptr<vkm::PositionIndex> _positionIndex;
};
