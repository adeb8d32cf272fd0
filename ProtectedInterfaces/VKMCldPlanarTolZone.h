#pragma once

#include <array>
#include <vector>

#include "VKMCldCheckReport.h"
#include "platform/math/VKMMathPlane.h"

/// A flatness zone: the slab between the plane of p1, p2, p3 and that of p4, p5, p6.
///
/// The caller makes the planes parallel; nothing tests it. The default zone has all its points at
/// the origin and the width 0.
class VKM_EXPORT VKMCldPlanarTolZone {
public:
  VKMCldPlanarTolZone() = default;
  VKMCldPlanarTolZone(const VKMMathPoint& p1, const VKMMathPoint& p2, const VKMMathPoint& p3,
                      const VKMMathPoint& p4, const VKMMathPoint& p5, const VKMMathPoint& p6);
  void SetPlanarTolZone(const VKMMathPoint& p1, const VKMMathPoint& p2, const VKMMathPoint& p3,
                        const VKMMathPoint& p4, const VKMMathPoint& p5, const VKMMathPoint& p6);

  /// The distance from p1 to the second plane.
  double GetWidth() const { return _width; }

  // Each of these four returns a new list. Free it with `delete`.

  /// p1 to p6.
  std::vector<VKMMathPoint>* GetPoints() const;
  /// p1 and p4.
  std::vector<VKMMathPoint>* GetOrigines() const;
  /// p2 - p1, p3 - p1, p5 - p4 and p6 - p4.
  std::vector<VKMMathVector>* GetGeneratrices() const;
  std::vector<VKMMathPlane>* GetPlanes() const;

  /// Sorts the points, keeping their order; null stands for none.
  ///
  /// The comparisons are exact, so rounding can put the zone's own contact points outside. A point
  /// that is not finite is outside.
  VKMCldCheckReport CheckZone(const std::vector<VKMMathPoint>* points) const;

private:
  std::array<VKMMathPoint, 6> _points;
  VKMMathPlane _firstPlane;
  VKMMathPlane _secondPlane;
  double _width = 0;
};
