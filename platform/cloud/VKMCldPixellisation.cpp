/*
 * Stored points go into a sparse grid that radius searches read, while thinning builds a second
 * grid of its own and leaves the stored points out.
 */
#include "platform/cloud/VKMCldPixellisation.h"

#include <algorithm>

int VKMCldPixellisation::AddPointInPartition(const VKMMathPoint& point) {
  const int status = point.IsFinite() ? 0 : 1;
  _grid.Add(point);
  return status;
}

int VKMCldPixellisation::AddTableOfPointsInPartition(std::span<const VKMMathPoint> points) {
  int status = 0;
  for (const VKMMathPoint& point : points) status = std::max(status, AddPointInPartition(point));
  return status;
}

std::vector<int> VKMCldPixellisation::Filtrage(std::span<const VKMMathPoint> points,
                                               double distance) const {
  vkm::PointGrid kept(distance);
  const auto keeps = [&](const VKMMathPoint& point) {
    if (!point.IsFinite()) return false;
    if (!(distance > 0.0)) return true;
    const std::optional<int> nearest = kept.Nearest(point, distance);
    // The search also answers a point exactly at `distance`, which this strict test keeps: at
    // distance 1, points at 0, 1 and 1.5 on a line get flags 1, 1 and 0.
    if (nearest && kept.Point(*nearest).DistanceTo(point) < distance) return false;
    kept.Add(point);
    return true;
  };
  std::vector<int> flags;
  flags.reserve(points.size());
  for (const VKMMathPoint& point : points) flags.push_back(keeps(point) ? 1 : 0);
  return flags;
}
