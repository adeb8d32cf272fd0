#pragma once

#include <optional>

#include "platform/cloud/VKMCldUniCell.h"
#include "platform/math/VKMMathPlane.h"

/// A polyline through its positions in order. It may list a point more than once.
class VKM_EXPORT VKMCldScan final : public VKMCldUniCell {
  VKM_DECLARE_GEOMETRY(VKMCldScan, VKMCldUniCell, 0xd212005)

  /// The point gets `position`, from 1 to one past the last, and those behind it move up with
  /// their data. Answers the position, or 0 when it or the number is out of range.
  int InsertPointAt(int position, const VKMMathPoint& point);
  int InsertPointByNumber(int position, int number);
  /// Exchanges two positions with their data; either may be a hole.
  bool SwapPointsAt(int first, int second) { return SwapPositions(first, second); }

  /// A flag only, clear at first. A closed scan need not repeat its first point.
  bool IsClosed() const { return _isClosed; }
  void SetClosed(bool isClosed);

  /// The plane in which the scan was taken, if one was given.
  const std::optional<VKMMathPlane>& GetPlane() const { return _plane; }
  void SetPlane(const std::optional<VKMMathPlane>& plane) { _plane = plane; }

private:
  friend class VKMGeoFactory;
  explicit VKMCldScan(VKMCldSetOfPoints& pointSet) : VKMCldUniCell(pointSet) {}

  bool CanInsertAt(int position) const;

  bool _isClosed = false;
  std::optional<VKMMathPlane> _plane;
};
