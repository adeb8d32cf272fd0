/*
 * Models a slab between two planes, each given by three points, and sorts points by their
 * distances to both. The width is the distance of the first point from the second plane, which
 * describes the slab only if the planes are parallel. The getters that return pointers allocate a
 * new vector on each call, which the caller must delete.
 */
#include "VKMCldPlanarTolZone.h"

#include <utility>

// `_width` reads `_secondPlane`, so the class must declare it after that plane: members are
// initialised in order of declaration.
VKMCldPlanarTolZone::VKMCldPlanarTolZone(const VKMMathPoint& p1, const VKMMathPoint& p2,
                                         const VKMMathPoint& p3, const VKMMathPoint& p4,
                                         const VKMMathPoint& p5, const VKMMathPoint& p6)
    : _points{p1, p2, p3, p4, p5, p6},
      _firstPlane(p1, p2, p3),
      _secondPlane(p4, p5, p6),
      _width(_secondPlane.DistanceTo(p1)) {}

void VKMCldPlanarTolZone::SetPlanarTolZone(const VKMMathPoint& p1, const VKMMathPoint& p2,
                                           const VKMMathPoint& p3, const VKMMathPoint& p4,
                                           const VKMMathPoint& p5, const VKMMathPoint& p6) {
  *this = VKMCldPlanarTolZone(p1, p2, p3, p4, p5, p6);
}

std::vector<VKMMathPoint>* VKMCldPlanarTolZone::GetPoints() const {
  return new std::vector<VKMMathPoint>(_points.begin(), _points.end());
}

std::vector<VKMMathPoint>* VKMCldPlanarTolZone::GetOrigines() const {
  return new std::vector<VKMMathPoint>{_points[0], _points[3]};
}

std::vector<VKMMathVector>* VKMCldPlanarTolZone::GetGeneratrices() const {
  const auto& [p1, p2, p3, p4, p5, p6] = _points;
  // Two spanning vectors for each plane, in the order of the origins from GetOrigines.
  return new std::vector<VKMMathVector>{p2 - p1, p3 - p1, p5 - p4, p6 - p4};
}

std::vector<VKMMathPlane>* VKMCldPlanarTolZone::GetPlanes() const {
  return new std::vector<VKMMathPlane>{_firstPlane, _secondPlane};
}

VKMCldCheckReport VKMCldPlanarTolZone::CheckZone(const std::vector<VKMMathPoint>* points) const {
  if (!points) return {{}, {}, {}};
  std::vector<VKMMathPoint> out, boundary, in;
  for (const VKMMathPoint& point : *points) {
    const double toFirst = _firstPlane.DistanceTo(point);
    const double toSecond = _secondPlane.DistanceTo(point);
    // Decided before touching: with width 2, distances 0 and 2 are boundary, but 0 and 3 are
    // outside.
    const bool isWithin = toFirst <= _width && toSecond <= _width;
    const bool touches = toFirst == 0 || toSecond == 0;
    (!isWithin ? out : touches ? boundary : in).push_back(point);
  }
  return {std::move(out), std::move(boundary), std::move(in)};
}
