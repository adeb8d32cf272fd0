/*
 * Keeps positions and displacements apart in the plane: subtracting two points gives a vector, and
 * a vector added to or taken from a point gives a point. The compound operators and both distances
 * are built on these operators, so a change to a basic one reaches them too.
 */
#pragma once

#include "platform/math/VKMMathVector2D.h"

/// A 2D point. See `vkm::Coordinates2` for `x`, `y`, indexing and `Lerp`.
class VKMMathPoint2D : public vkm::Coordinates2<VKMMathPoint2D> {
public:
  using Coordinates2::Coordinates2;

  /// The point at the end of a position vector, and back.
  constexpr explicit VKMMathPoint2D(const VKMMathVector2D& v) : Coordinates2(v.x, v.y) {}
  constexpr VKMMathVector2D AsVector() const { return {x, y}; }

  constexpr VKMMathVector2D operator-(const VKMMathPoint2D& p) const { return {x - p.x, y - p.y}; }
  constexpr VKMMathPoint2D operator+(const VKMMathVector2D& v) const { return {x + v.x, y + v.y}; }
  constexpr VKMMathPoint2D operator-(const VKMMathVector2D& v) const { return {x - v.x, y - v.y}; }
  constexpr VKMMathPoint2D& operator+=(const VKMMathVector2D& v) { return *this = *this + v; }
  constexpr VKMMathPoint2D& operator-=(const VKMMathVector2D& v) { return *this = *this - v; }

  // Needs no square root: from (1, 2) to (4, 6) it gives 9 + 16 = 25, where `DistanceTo` gives 5.
  constexpr double SquareDistanceTo(const VKMMathPoint2D& other) const {
    return (other - *this).SquareNorm();
  }
  double DistanceTo(const VKMMathPoint2D& other) const { return (other - *this).Norm(); }

  friend constexpr VKMMathPoint2D Midpoint(const VKMMathPoint2D& a, const VKMMathPoint2D& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
};
