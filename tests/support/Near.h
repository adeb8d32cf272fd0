/*
 * Compares points and vectors by the length of their difference and reports both values, the
 * distance and the tolerance. The overloads for each type all pass through one template, which
 * needs only a difference with a `Norm()`. The comparison up to sign first picks the sense of the
 * expected vector, then takes the same path.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"

// Matchers for points and vectors: `EXPECT_TRUE(Near(found, {1, 2, 3}, 1e-9))`. NaN is near
// nothing.

namespace vkm {

// Declared in this namespace so that argument-dependent lookup finds it when gtest streams a value
// from its own code.
template <class Self, class Real>
std::ostream& operator<<(std::ostream& out, const Coordinates3<Self, Real>& c) {
  return out << '(' << c.x << ", " << c.y << ", " << c.z << ')';
}

template <class Self>
std::ostream& operator<<(std::ostream& out, const Coordinates2<Self>& c) {
  return out << '(' << c.x << ", " << c.y << ')';
}

}  // namespace vkm

namespace vkm::test {

inline constexpr double kNearTolerance = 1e-9;

template <class Value>
testing::AssertionResult WithinDistance(const Value& actual, const Value& expected,
                                        double tolerance) {
  const double distance = (actual - expected).Norm();
  return testing::AssertionResult(distance <= tolerance)
         << actual << " is " << distance << " from " << expected << ", tolerance " << tolerance;
}

// Plain overloads, since a template could not deduce its type from a braced list such as {1, 2,
// 3}.
inline testing::AssertionResult Near(const VKMMathPoint& actual, const VKMMathPoint& expected,
                                     double tolerance = kNearTolerance) {
  return WithinDistance(actual, expected, tolerance);
}
inline testing::AssertionResult Near(const VKMMathVector& actual, const VKMMathVector& expected,
                                     double tolerance = kNearTolerance) {
  return WithinDistance(actual, expected, tolerance);
}
inline testing::AssertionResult Near(const VKMMathPoint2D& actual, const VKMMathPoint2D& expected,
                                     double tolerance = kNearTolerance) {
  return WithinDistance(actual, expected, tolerance);
}
inline testing::AssertionResult Near(const VKMMathVector2D& actual, const VKMMathVector2D& expected,
                                     double tolerance = kNearTolerance) {
  return WithinDistance(actual, expected, tolerance);
}

/// For axes and normals whose sense is free.
inline testing::AssertionResult NearUpToSign(const VKMMathVector& actual,
                                             const VKMMathVector& expected,
                                             double tolerance = kNearTolerance) {
  // For (0, 0, -1) against (0, 0, 1) the product is -1, so the comparison is with (0, 0, -1) and
  // the distance is 0.
  return Near(actual, Dot(actual, expected) < 0 ? -expected : expected, tolerance);
}

/// For a sense that the library fixes where it is free: the component of largest magnitude is
/// positive. Shapes checked with it keep clear of ties between components.
inline testing::AssertionResult HasLargestComponentPositive(const VKMMathVector& v) {
  const double largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
  // Exact equality works because `largest` is one of these magnitudes. (-3, 2, 1) gives -3 and
  // fails; ties go to x, then y, so (1, -1, 0) passes.
  const double lead = std::abs(v.x) == largest ? v.x : std::abs(v.y) == largest ? v.y : v.z;
  if (lead > 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << v << " has its largest component negative";
}

}  // namespace vkm::test
