#pragma once

#include <cstdint>
#include <vector>

#include "platform/cloud/SlotTable.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/model/VKMGeoFactory.h"

class VKMCldPolygon;

/// The coordinates that cloud entities share, by *point number* from 1.
///
/// A set holds floats, or doubles when it is a `VKMCldSetOfPointsD`, and answers doubles either
/// way, so that distances and sums on its points are taken in double. Floats keep a coordinate
/// near 1e6 only to within 0.03, and one near 100 to within 4e-6: a scan far from the origin, or
/// measured to better than 1e-8 of its size, needs doubles. Meshes read from OBJ files get doubles
/// unless floats hold every coordinate exactly. Points are never taken out. A number out of range
/// reads as zeros, and a write there is ignored. The set goes with the last entity that stands on
/// it.
class VKM_EXPORT VKMCldSetOfPoints : public VKMGeometry {
  VKM_DECLARE_GEOMETRY(VKMCldSetOfPoints, VKMGeometry, 0xe000002)

  /// The highest point number.
  int GetSize() const { return _size; }
  bool Contains(int number) const { return number >= 1 && number <= _size; }
  bool IsDoublePrecision() const { return _isDouble; }

  VKMMathPoint GetPoint(int number) const {
    if (!Contains(number)) return {};
    return _isDouble ? _doubles[number - 1] : _floats[number - 1].ToDouble();
  }
  /// Answers the new point's number.
  int AddPoint(const VKMMathPoint& point);
  /// Moves the point in every cell that lists it.
  void SetPoint(int number, const VKMMathPoint& point);
  /// Changes whenever a point moves.
  std::uint64_t GetMoveCount() const { return _moveCount; }

  /// Two integers of the callers' for each point, 0 at first and unrelated to being active.
  int GetStatus(int number) const { return _statuses.Get(number); }
  void SetStatus(int number, int status);
  int GetLink(int number) const { return _links.Get(number); }
  void SetLink(int number, int link);

  /// Of all points, whether a cell lists them or not.
  VKMMathBox GetBoundingBox() const override;

protected:
  explicit VKMCldSetOfPoints(bool isDouble) : _isDouble(isDouble) {}
  void FreeContents() override;
  bool GoesWithLastUser() const override { return true; }

private:
  friend class VKMCldPolygon;

  bool _isDouble;
  int _size = 0;
  std::vector<VKMMathPointf> _floats;
  std::vector<VKMMathPoint> _doubles;
  vkm::SlotTable<int> _statuses;
  vkm::SlotTable<int> _links;
  std::uint64_t _moveCount = 0;
  std::vector<VKMCldPolygon*> _searchedMeshes;  // those whose stores must follow the moves
};

class VKM_EXPORT VKMCldSetOfPointsF final : public VKMCldSetOfPoints {
  VKM_DECLARE_GEOMETRY(VKMCldSetOfPointsF, VKMCldSetOfPoints, 0xe100003)

private:
  friend class VKMGeoFactory;
  VKMCldSetOfPointsF() : VKMCldSetOfPoints(false) {}
};

class VKM_EXPORT VKMCldSetOfPointsD final : public VKMCldSetOfPoints {
  VKM_DECLARE_GEOMETRY(VKMCldSetOfPointsD, VKMCldSetOfPoints, 0xe200003)

private:
  friend class VKMGeoFactory;
  VKMCldSetOfPointsD() : VKMCldSetOfPoints(true) {}
};
