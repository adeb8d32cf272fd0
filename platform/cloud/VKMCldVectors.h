#pragma once

#include <cstdint>
#include <optional>

#include "platform/cloud/VKMCldUniCell.h"
#include "platform/math/VKMMathVector.h"

/// Which vectors of a cell a display marks as the extremes, and their signed lengths.
struct VKMCldVectorsModes {
  int maxVector = -1;  ///< A position, or -1 when the extreme is not in this cell.
  int minVector = -1;
  double maxValue = 0.0;
  double minValue = 0.0;
};

/// The display settings of a vectors cell.
class VKM_EXPORT VKMICldVisUtilitiesVectors {
public:
  virtual VKMCldVectorsModes GetModes() const = 0;
  virtual void SetModes(const VKMCldVectorsModes& modes) = 0;

protected:
  ~VKMICldVisUtilitiesVectors() = default;
};

/// A vector at each position, for display. `GetPointCount` counts the entries, and `GetPointAt`
/// and `GetVectorAt` read them however they were added.
class VKM_EXPORT VKMCldVectors final : public VKMCldUniCell, public VKMICldVisUtilitiesVectors {
  VKM_DECLARE_GEOMETRY(VKMCldVectors, VKMCldUniCell, 0xd215005)

  /// What a position holds beside its point. Only the callers give these a meaning.
  struct Entry {
    VKMMathVectorf vector;
    VKMMathVectorf secondVector;
    int reference = 0;
    std::uint8_t flag = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  /// A setting of the callers' for the whole cell, 0 at first.
  int GetSetting() const { return _setting; }
  void SetSetting(int setting) { _setting = setting; }
  VKMCldVectorsModes GetModes() const override { return _modes; }
  void SetModes(const VKMCldVectorsModes& modes) override { _modes = modes; }

  VKMMathVectorf GetVectorAt(int position) const { return GetEntryAt(position).vector; }
  Entry GetEntryAt(int position) const { return _entries.Get(position); }
  void SetEntryAt(int position, const Entry& entry);

  /// Appends an entry that keeps its coordinates itself, and answers its position. It has point
  /// number 0, is not active and is in no point list or box, so it adds no point to a body.
  int AddVector(const VKMMathPoint& point, const VKMMathVectorf& vector, bool flag);

  /// Names the cell that the three calls below refer to. It is not kept alive.
  void BindTo(const VKMCldUniCell* source);
  /// Appends an entry on a point of the source's point set (the cell's own while it is unbound),
  /// copying a point of another set. Answers the position, or 0 for an unknown number.
  int AddVectorByNumber(int number, const VKMMathVectorf& vector, bool flag);
  /// Writes the entry of a valid position of the source. The first call for that position appends
  /// it, as active as it is in the source. Answers the entry's own position, or 0.
  int SetVectorOfSource(int sourcePosition, const VKMMathVectorf& vector, bool flag);
  VKMMathVectorf GetVectorOfSource(int sourcePosition) const {
    return GetVectorAt(_positionsBySource.Get(sourcePosition));
  }

  bool RemovePointAt(int position) override;

private:
  friend class VKMGeoFactory;
  explicit VKMCldVectors(VKMCldSetOfPoints& pointSet) : VKMCldUniCell(pointSet) {}

  void FreeContents() override;
  VKMMathPoint GetPointWithoutNumber(int position) const override;
  bool SurvivesCompaction(int position) const override { return HasEntryAt(position); }
  void PositionsRenumbered(std::span<const int> newPositions) override;
  bool HasEntryAt(int position) const { return IsValidAt(position) || _ownPoints.Get(position); }
  int WriteVector(int position, const VKMMathVectorf& vector, bool flag);

  int _setting = 0;
  VKMCldVectorsModes _modes;
  const VKMCldUniCell* _source = nullptr;
  vkm::SlotTable<Entry> _entries;
  vkm::SlotTable<std::optional<VKMMathPoint>> _ownPoints;
  vkm::SlotTable<int> _positionsBySource;
};
