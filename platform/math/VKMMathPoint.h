#pragma once

#include "platform/math/VKMMathVector.h"

namespace vkm {

/// The arithmetic of 3D points, done in their own precision: two points differ by a vector.
template <class Self, class Vector, class Real>
class Point3 : public Coordinates3<Self, Real> {
public:
  using Coordinates3<Self, Real>::Coordinates3;
  using Coordinates3<Self, Real>::x;
  using Coordinates3<Self, Real>::y;
  using Coordinates3<Self, Real>::z;

  /// The point at the end of a position vector, and back. Weighted sums go through these.
  constexpr explicit Point3(const Vector& v) : Coordinates3<Self, Real>(v.x, v.y, v.z) {}
  constexpr Vector AsVector() const { return Vector(x, y, z); }

  constexpr Real SquareDistanceTo(const Self& other) const {
    return (other.AsVector() - AsVector()).SquareNorm();
  }
  Real DistanceTo(const Self& other) const { return std::sqrt(SquareDistanceTo(other)); }

  friend constexpr Vector operator-(const Self& a, const Self& b) {
    return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
  }
  friend constexpr Self operator+(const Self& p, const Vector& v) {
    return Self(p.x + v.x, p.y + v.y, p.z + v.z);
  }
  friend constexpr Self operator-(const Self& p, const Vector& v) {
    return Self(p.x - v.x, p.y - v.y, p.z - v.z);
  }
  friend constexpr Self& operator+=(Self& p, const Vector& v) { return p = p + v; }
  friend constexpr Self& operator-=(Self& p, const Vector& v) { return p = p - v; }

  friend constexpr Self Midpoint(const Self& a, const Self& b) {
    return Self((a.AsVector() + b.AsVector()) / 2);
  }
  friend constexpr Self Centroid(const Self& a, const Self& b, const Self& c) {
    return Self((a.AsVector() + b.AsVector() + c.AsVector()) / 3);
  }
};

}  // namespace vkm

/// A 3D point of doubles. See `vkm::Coordinates3` and `vkm::Point3` for `x`, `y`, `z`, indexing,
/// arrays, the operators, `Lerp`, `Midpoint` and the distances.
class VKMMathPoint : public vkm::Point3<VKMMathPoint, VKMMathVector, double> {
public:
  using Point3::Point3;
};

/// A 3D point of floats. It widens to `VKMMathPoint` implicitly and narrows from it explicitly.
class VKMMathPointf : public vkm::Point3<VKMMathPointf, VKMMathVectorf, float> {
public:
  using Point3::Point3;
  constexpr explicit VKMMathPointf(const VKMMathPoint& p) : Point3(p.x, p.y, p.z) {}
  constexpr operator VKMMathPoint() const { return {x, y, z}; }
  constexpr VKMMathPoint ToDouble() const { return {x, y, z}; }
};

/// (b - a) x (c - a): normal to the triangle, and twice as long as its area.
constexpr VKMMathVector TriangleCross(const VKMMathPoint& a, const VKMMathPoint& b,
                                      const VKMMathPoint& c) {
  return Cross(b - a, c - a);
}

/// The unit normal of a counter-clockwise triangle; zero when it has no area.
inline VKMMathVector TriangleNormal(const VKMMathPoint& a, const VKMMathPoint& b,
                                    const VKMMathPoint& c) {
  return TriangleCross(a, b, c).Normalized();
}

inline double TriangleArea(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c) {
  return TriangleCross(a, b, c).Norm() / 2;
}
