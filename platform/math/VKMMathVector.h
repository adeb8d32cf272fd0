#pragma once

#include <cmath>

#include "platform/base/VKMExport.h"
#include "platform/math/Coordinates.h"
#include "platform/math/VKMMathConstants.h"

namespace vkm {

/// The arithmetic of 3D vectors, done in their own precision.
template <class Self, class Real>
class Vector3 : public Coordinates3<Self, Real> {
public:
  using Coordinates3<Self, Real>::Coordinates3;
  using Coordinates3<Self, Real>::x;
  using Coordinates3<Self, Real>::y;
  using Coordinates3<Self, Real>::z;

  constexpr Real SquareNorm() const { return x * x + y * y + z * z; }
  Real Norm() const { return std::sqrt(SquareNorm()); }
  constexpr bool IsZero() const { return x == 0 && y == 0 && z == 0; }

  friend constexpr Self operator-(const Self& a) { return Self(-a.x, -a.y, -a.z); }
  friend constexpr Self operator+(const Self& a, const Self& b) {
    return Self(a.x + b.x, a.y + b.y, a.z + b.z);
  }
  friend constexpr Self operator-(const Self& a, const Self& b) {
    return Self(a.x - b.x, a.y - b.y, a.z - b.z);
  }
  friend constexpr Self operator*(const Self& a, double factor) {
    return Self(a.x * factor, a.y * factor, a.z * factor);
  }
  friend constexpr Self operator*(double factor, const Self& a) { return a * factor; }
  friend constexpr Self operator/(const Self& a, double divisor) {
    return Self(a.x / divisor, a.y / divisor, a.z / divisor);
  }
  friend constexpr Self& operator+=(Self& a, const Self& b) { return a = a + b; }
  friend constexpr Self& operator-=(Self& a, const Self& b) { return a = a - b; }
  friend constexpr Self& operator*=(Self& a, double factor) { return a = a * factor; }
  friend constexpr Self& operator/=(Self& a, double divisor) { return a = a / divisor; }

  friend constexpr Real Dot(const Self& a, const Self& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  friend constexpr Self Cross(const Self& a, const Self& b) {
    return Self(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  /// The determinant of the three: positive when they are right-handed.
  friend constexpr Real TripleProduct(const Self& a, const Self& b, const Self& c) {
    return Dot(a, Cross(b, c));
  }
};

}  // namespace vkm

/// A 3D vector of doubles. See `vkm::Coordinates3` and `vkm::Vector3` for `x`, `y`, `z`, indexing,
/// arrays, the operators, `Dot`, `Cross` and the norms.
///
/// Zero vectors never raise and never give NaN.
class VKM_EXPORT VKMMathVector : public vkm::Vector3<VKMMathVector, double> {
public:
  using Vector3::Vector3;

  /// The unit vector of world axis 0, 1 or 2.
  static constexpr VKMMathVector Axis(int axis) {
    return {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
  }

  /// The unit vector of the same direction, however short this one is. Zero stays zero.
  [[nodiscard]] VKMMathVector Normalized() const {
    const VKMMathVector safe = Rescaled();
    return safe.IsZero() ? safe : safe / safe.Norm();
  }
  void Normalize() { *this = Normalized(); }

  /// This vector, times a power of two if products of its components could overflow or underflow.
  [[nodiscard]] VKMMathVector Rescaled() const {
    const double square = SquareNorm();
    return square > 1 / VKMMathInfinite && square < VKMMathInfinite ? *this : NearUnitScale();
  }

  /// The axis of the component of largest magnitude, the first on ties.
  int DominantAxis() const {
    const int axis = std::abs(y) > std::abs(x) ? 1 : 0;
    return std::abs(z) > std::abs((*this)[axis]) ? 2 : axis;
  }

  /// A repeatable unit vector perpendicular to this one: y for x, z for y, x for z and for zero.
  [[nodiscard]] VKMMathVector AnyPerpendicular() const;

  /// The part of this vector along, or perpendicular to, a direction of any length.
  [[nodiscard]] VKMMathVector Along(const VKMMathVector& direction) const {
    const VKMMathVector unit = direction.Normalized();
    return Dot(*this, unit) * unit;
  }
  [[nodiscard]] VKMMathVector Across(const VKMMathVector& direction) const {
    return *this - Along(direction);
  }

  /// Turned by `angle` radians, right-handed about an axis of any length. A zero axis turns
  /// nothing.
  [[nodiscard]] VKMMathVector Rotated(const VKMMathVector& axis, double angle) const;

  /// Radians in [0, pi], accurate for tiny angles too; 0 with a zero vector.
  double GetAngleTo(const VKMMathVector& other) const;

  /// Radians in [0, 2 pi): the angle above, or its complement to a full turn when the short way
  /// to `other` turns clockwise about `reference`.
  double GetAngleTo(const VKMMathVector& other, const VKMMathVector& reference) const;

  /// The same two angles in degrees.
  double AngleTo(const VKMMathVector& other) const { return GetAngleTo(other) * VKMRadianToDegree; }
  double AngleTo(const VKMMathVector& other, const VKMMathVector& reference) const {
    return GetAngleTo(other, reference) * VKMRadianToDegree;
  }

  /// True within `angle` radians, also for opposite vectors and when either is zero.
  bool IsParallel(const VKMMathVector& other, double angle = vkm::kAngularEpsilon) const;

private:
  VKMMathVector NearUnitScale() const;
};

/// The curvature of a curve from its first two derivatives; `VKMMathInfinite` for a zero `first`.
VKM_EXPORT double Curvature(const VKMMathVector& first, const VKMMathVector& second);

/// A 3D vector of floats. It widens to `VKMMathVector` implicitly and narrows from it explicitly.
class VKMMathVectorf : public vkm::Vector3<VKMMathVectorf, float> {
public:
  using Vector3::Vector3;
  constexpr explicit VKMMathVectorf(const VKMMathVector& v) : Vector3(v.x, v.y, v.z) {}
  constexpr operator VKMMathVector() const { return {x, y, z}; }
  constexpr VKMMathVector ToDouble() const { return {x, y, z}; }

  /// Zero stays zero.
  [[nodiscard]] VKMMathVectorf Normalized() const {
    return VKMMathVectorf(ToDouble().Normalized());
  }
  void Normalize() { *this = Normalized(); }
};

/// A direction in single precision. It is always unit: a zero or non-finite vector gives (1, 0, 0).
class VKMMathDirectionf {
public:
  constexpr VKMMathDirectionf() = default;
  explicit VKMMathDirectionf(const VKMMathVector& vector) {
    if (!vector.IsZero() && vector.IsFinite()) _unit = VKMMathVectorf(vector.Normalized());
  }
  VKMMathDirectionf(double x, double y, double z) : VKMMathDirectionf(VKMMathVector(x, y, z)) {}

  constexpr float operator[](int axis) const { return _unit[axis]; }
  constexpr const VKMMathVectorf& AsVector() const { return _unit; }
  constexpr VKMMathVector ToDouble() const { return _unit; }
  constexpr operator VKMMathVector() const { return _unit; }

private:
  VKMMathVectorf _unit{1, 0, 0};
};
