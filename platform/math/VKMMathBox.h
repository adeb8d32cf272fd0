#pragma once

#include <limits>
#include <span>

#include "platform/math/VKMMathPoint.h"

class VKMMathPlane;

/// An axis-aligned box, empty at first. An empty box contains and meets nothing.
class VKM_EXPORT VKMMathBox {
public:
  constexpr VKMMathBox() = default;

  /// The box of two points, in any order.
  constexpr VKMMathBox(const VKMMathPoint& a, const VKMMathPoint& b) { SetExtremities(a, b); }
  constexpr explicit VKMMathBox(std::span<const VKMMathPoint> points) {
    for (const VKMMathPoint& point : points) AddInside(point);
  }

  constexpr bool IsEmpty() const {
    return !(_low.x <= _high.x && _low.y <= _high.y && _low.z <= _high.z);
  }

  /// The corners, the centre and the diagonal are all zero for an empty box.
  constexpr VKMMathPoint GetLow() const { return IsEmpty() ? VKMMathPoint() : _low; }
  constexpr VKMMathPoint GetHigh() const { return IsEmpty() ? VKMMathPoint() : _high; }
  constexpr VKMMathPoint GetCenter() const { return Midpoint(GetLow(), GetHigh()); }
  constexpr VKMMathVector GetDiagonal() const { return GetHigh() - GetLow(); }
  constexpr void GetExtremities(VKMMathPoint& low, VKMMathPoint& high) const {
    low = GetLow();
    high = GetHigh();
  }

  /// Corner 0 to 7: bits 0, 1 and 2 choose the high side along x, y and z.
  constexpr VKMMathPoint GetCorner(int corner) const {
    const VKMMathPoint low = GetLow();
    const VKMMathPoint high = GetHigh();
    return {(corner & 1 ? high : low).x, (corner & 2 ? high : low).y, (corner & 4 ? high : low).z};
  }

  /// Answers false, and writes zeros, for an empty box.
  bool GetLimits(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin,
                 double& zMax) const;

  constexpr void SetExtremities(const VKMMathPoint& a, const VKMMathPoint& b) {
    _low = ComponentMin(a, b);
    _high = ComponentMax(a, b);
  }

  /// Grows the box to hold a point or a box. A coordinate that is NaN is ignored.
  constexpr void AddInside(const VKMMathPoint& point) {
    _low = ComponentMin(_low, point);
    _high = ComponentMax(_high, point);
  }
  constexpr void AddInside(const VKMMathBox& other) {
    _low = ComponentMin(_low, other._low);
    _high = ComponentMax(_high, other._high);
  }

  /// Wider by `margin` on every side. An empty box stays empty.
  [[nodiscard]] constexpr VKMMathBox Inflated(double margin) const {
    if (IsEmpty()) return {};
    VKMMathBox box = *this;
    box._low -= VKMMathVector(margin, margin, margin);
    box._high += VKMMathVector(margin, margin, margin);
    return box.IsEmpty() ? VKMMathBox() : box;
  }

  /// Touching counts, here and below. The margin applies along each axis.
  constexpr bool IsContaining(const VKMMathPoint& point, double margin = 0) const {
    return Overlaps(point, point, margin);
  }
  constexpr bool IsIntersecting(const VKMMathBox& other, double margin = 0) const {
    return !other.IsEmpty() && Overlaps(other._low, other._high, margin);
  }
  bool IsIntersecting(const VKMMathPlane& plane) const;

  /// 0 inside; `VKMMathInfinite` to an empty box.
  double DistanceTo(const VKMMathPoint& point) const {
    return IsEmpty() ? VKMMathInfinite
                     : point.DistanceTo(ComponentMin(ComponentMax(point, _low), _high));
  }

private:
  constexpr bool Overlaps(const VKMMathPoint& low, const VKMMathPoint& high, double margin) const {
    return !IsEmpty() && low.x <= _high.x + margin && high.x >= _low.x - margin &&
           low.y <= _high.y + margin && high.y >= _low.y - margin && low.z <= _high.z + margin &&
           high.z >= _low.z - margin;
  }

  static constexpr double kFar = std::numeric_limits<double>::infinity();
  VKMMathPoint _low{kFar, kFar, kFar};
  VKMMathPoint _high{-kFar, -kFar, -kFar};
};
