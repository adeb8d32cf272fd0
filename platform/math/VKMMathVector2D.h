#pragma once

#include <cmath>

#include "platform/math/Coordinates.h"

/// A 2D vector. See `vkm::Coordinates2` for `x`, `y` and indexing.
class VKMMathVector2D : public vkm::Coordinates2<VKMMathVector2D> {
public:
  using Coordinates2::Coordinates2;

  constexpr double SquareNorm() const { return x * x + y * y; }
  double Norm() const { return std::sqrt(SquareNorm()); }
  constexpr bool IsZero() const { return x == 0 && y == 0; }

  /// The unit vector of the same direction, however short this one is. Zero stays zero.
  [[nodiscard]] VKMMathVector2D Normalized() const {
    if (IsZero()) return *this;
    const VKMMathVector2D safe = *this / std::fmax(std::abs(x), std::abs(y));
    return safe / safe.Norm();
  }
  void Normalize() { *this = Normalized(); }

  /// A quarter turn counter-clockwise.
  [[nodiscard]] constexpr VKMMathVector2D Perpendicular() const { return {-y, x}; }

  /// Radians in [-pi, pi], positive counter-clockwise; 0 with a zero vector.
  double GetSignedAngleTo(const VKMMathVector2D& other) const {
    if (IsZero() || other.IsZero()) return 0;
    const VKMMathVector2D from = Normalized();
    const VKMMathVector2D to = other.Normalized();
    return std::atan2(Cross(from, to), Dot(from, to));
  }

  /// Radians in [0, pi].
  double GetAngleTo(const VKMMathVector2D& other) const {
    return std::abs(GetSignedAngleTo(other));
  }

  constexpr VKMMathVector2D operator-() const { return {-x, -y}; }
  constexpr VKMMathVector2D operator+(const VKMMathVector2D& v) const { return {x + v.x, y + v.y}; }
  constexpr VKMMathVector2D operator-(const VKMMathVector2D& v) const { return {x - v.x, y - v.y}; }
  constexpr VKMMathVector2D operator*(double factor) const { return {x * factor, y * factor}; }
  constexpr VKMMathVector2D operator/(double divisor) const { return {x / divisor, y / divisor}; }
  constexpr VKMMathVector2D& operator+=(const VKMMathVector2D& v) { return *this = *this + v; }
  constexpr VKMMathVector2D& operator-=(const VKMMathVector2D& v) { return *this = *this - v; }
  constexpr VKMMathVector2D& operator*=(double factor) { return *this = *this * factor; }
  constexpr VKMMathVector2D& operator/=(double divisor) { return *this = *this / divisor; }
  friend constexpr VKMMathVector2D operator*(double factor, const VKMMathVector2D& v) {
    return v * factor;
  }

  friend constexpr double Dot(const VKMMathVector2D& a, const VKMMathVector2D& b) {
    return a.x * b.x + a.y * b.y;
  }
  /// Positive when `b` lies counter-clockwise of `a`.
  friend constexpr double Cross(const VKMMathVector2D& a, const VKMMathVector2D& b) {
    return a.x * b.y - a.y * b.x;
  }
};
