#pragma once

#include <array>
#include <cmath>
#include <concepts>

namespace vkm {

/// What 3D points and vectors of both precisions share: three public coordinates, zero at first.
template <class Self, class Real>
class Coordinates3 {
public:
  Real x = 0;
  Real y = 0;
  Real z = 0;

  constexpr Coordinates3() = default;
  constexpr Coordinates3(double xValue, double yValue, double zValue)
      : x(static_cast<Real>(xValue)), y(static_cast<Real>(yValue)), z(static_cast<Real>(zValue)) {}

  /// From three consecutive floats or doubles.
  template <std::floating_point Other>
  constexpr explicit Coordinates3(const Other* xyz) : Coordinates3(xyz[0], xyz[1], xyz[2]) {}
  template <std::floating_point Other>
  constexpr explicit Coordinates3(const std::array<Other, 3>& xyz) : Coordinates3(xyz.data()) {}

  /// `axis` is 0, 1 or 2.
  constexpr Real operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr Real& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

  /// Writes three consecutive floats or doubles.
  template <std::floating_point Other>
  constexpr void CopyTo(Other* xyz) const {
    xyz[0] = static_cast<Other>(x);
    xyz[1] = static_cast<Other>(y);
    xyz[2] = static_cast<Other>(z);
  }

  template <std::floating_point Other = Real>
  constexpr std::array<Other, 3> ToArray() const {
    return {static_cast<Other>(x), static_cast<Other>(y), static_cast<Other>(z)};
  }

  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  /// Exact comparison.
  friend constexpr bool operator==(const Self& a, const Self& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }

  /// Lexicographic order, for sorting.
  friend constexpr bool operator<(const Self& a, const Self& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  }

  /// `a` at 0 and `b` at 1.
  friend constexpr Self Lerp(const Self& a, const Self& b, double ratio) {
    if (ratio == 1) return b;
    return Self(a.x + ratio * (b.x - a.x), a.y + ratio * (b.y - a.y), a.z + ratio * (b.z - a.z));
  }

  friend constexpr Self ComponentMin(const Self& a, const Self& b) {
    return Self(b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z);
  }
  friend constexpr Self ComponentMax(const Self& a, const Self& b) {
    return Self(b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z);
  }
};

/// What 2D points and vectors share: two public coordinates, zero at first.
template <class Self>
class Coordinates2 {
public:
  double x = 0;
  double y = 0;

  constexpr Coordinates2() = default;
  constexpr Coordinates2(double xValue, double yValue) : x(xValue), y(yValue) {}

  /// From two consecutive floats or doubles.
  template <std::floating_point Other>
  constexpr explicit Coordinates2(const Other* xy) : x(xy[0]), y(xy[1]) {}
  constexpr explicit Coordinates2(const std::array<double, 2>& xy) : x(xy[0]), y(xy[1]) {}

  /// `axis` is 0 or 1.
  constexpr double operator[](int axis) const { return axis == 0 ? x : y; }
  constexpr double& operator[](int axis) { return axis == 0 ? x : y; }

  constexpr std::array<double, 2> ToArray() const { return {x, y}; }

  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }

  /// Exact comparison.
  friend constexpr bool operator==(const Self& a, const Self& b) {
    return a.x == b.x && a.y == b.y;
  }

  /// Lexicographic order, for sorting.
  friend constexpr bool operator<(const Self& a, const Self& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  }

  /// `a` at 0 and `b` at 1.
  friend constexpr Self Lerp(const Self& a, const Self& b, double ratio) {
    if (ratio == 1) return b;
    return Self(a.x + ratio * (b.x - a.x), a.y + ratio * (b.y - a.y));
  }
};

}  // namespace vkm
