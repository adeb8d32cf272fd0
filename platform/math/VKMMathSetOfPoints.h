#pragma once

#include <utility>
#include <vector>

#include "platform/math/VKMMathPoint.h"

/// A growable sequence of 3D points, counted from 0. A bad index raises the index error.
///
/// The points are contiguous: range-for and `std::span` apply.
class VKM_EXPORT VKMMathSetOfPoints {
public:
  VKMMathSetOfPoints() = default;

  /// `count` points at the origin.
  explicit VKMMathSetOfPoints(int count) : _points(count > 0 ? count : 0) {}
  explicit VKMMathSetOfPoints(std::vector<VKMMathPoint> points) : _points(std::move(points)) {}

  int GetNumberOfPoints() const { return static_cast<int>(_points.size()); }
  const VKMMathPoint& GetPoint(int index) const;
  void SetPoint(int index, const VKMMathPoint& point);
  void AddPoint(const VKMMathPoint& point) { _points.push_back(point); }

  const std::vector<VKMMathPoint>& GetPoints() const { return _points; }
  auto begin() const { return _points.begin(); }
  auto end() const { return _points.end(); }

private:
  std::vector<VKMMathPoint> _points;
};
