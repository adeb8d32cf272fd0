#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/PointGrid.h"

/// A sparse partition of points into cubic cells, for finding and thinning close points.
///
/// The cell size sets only the speed: searches are fastest for a radius of about that size.
class VKM_EXPORT VKMCldPixellisation {
public:
  explicit VKMCldPixellisation(double cellSize) : _grid(cellSize) {}

  /// A hint, which a sparse partition does not need: points may lie anywhere.
  void SetBoundingBox(const VKMMathPoint& /*low*/, const VKMMathPoint& /*high*/, int /*count*/) {}

  /// These answer 0 when done and 1 when a point is not finite. Such a point is never found, but it
  /// takes its index, so that indices stay those of the caller's list.
  int AddPointInPartition(const VKMMathPoint& point);
  int AddTableOfPointsInPartition(std::span<const VKMMathPoint> points);

  /// The index, from 0 in the order of adding, of the nearest point at most `radius` away.
  std::optional<int> ExistePointInPartition(const VKMMathPoint& point, double radius) const {
    return _grid.Nearest(point, radius);
  }

  /// Thins the points in their order: the flag is 1 for each finite one that has no kept point
  /// closer than `distance`, else 0. The points of the partition take no part.
  std::vector<int> Filtrage(std::span<const VKMMathPoint> points, double distance) const;

private:
  vkm::PointGrid _grid;
};
