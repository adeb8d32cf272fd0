/*
 * Finds signs of 2D cross products and of 3D volumes in two stages: plain doubles with an error
 * bound first, then exact arithmetic for finite input that the bound leaves open. The 2D
 * orientation and the collinearity test are built on CrossSign.
 */
#include "platform/math/Predicates.h"

#include <limits>

#include "platform/math/cgal/ExactSigns.h"

// Doubles decide whenever the value exceeds a bound on its rounding error (Shewchuk, "Adaptive
// precision floating-point arithmetic and fast robust geometric predicates", 1997). Overflow makes
// the bound infinite or NaN, so that it decides nothing.

namespace vkm {
namespace {

constexpr double kRoundoff = std::numeric_limits<double>::epsilon() / 2;
constexpr double kCrossError = 4 * kRoundoff;
constexpr double kVolumeError = 8 * kRoundoff;
// Products that underflow lose more than a relative bound covers. If both round to 0, this term
// keeps the error above 0 and the exact stage decides.
constexpr double kUnderflowError = std::numeric_limits<double>::min();

VKMMathVector Magnitudes(const VKMMathVector& v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

}  // namespace

int CrossSign(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c,
              const VKMMathPoint2D& d) {
  const double left = (b.x - a.x) * (d.y - c.y);
  const double right = (b.y - a.y) * (d.x - c.x);
  const double error = kCrossError * (std::abs(left) + std::abs(right)) + kUnderflowError;
  if (std::abs(left - right) > error) return left > right ? 1 : -1;
  // An infinite or NaN coordinate makes the error infinite or NaN, so the test above fails and
  // such input ends here.
  if (!(a.IsFinite() && b.IsFinite() && c.IsFinite() && d.IsFinite())) return 0;
  return ExactCrossSign(a.ToArray(), b.ToArray(), c.ToArray(), d.ToArray());
}

int Orientation(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c) {
  return CrossSign(a, b, a, c);
}

int Orientation(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c,
                const VKMMathPoint& d) {
  const double volume = TripleProduct(b - a, c - a, d - a);
  const VKMMathVector u = Magnitudes(b - a);
  const VKMMathVector v = Magnitudes(c - a);
  const VKMMathVector w = Magnitudes(d - a);
  // The triple product's terms, all taken as positive, so that the bound holds even where they
  // cancel in the volume.
  const double permanent =
      Dot(u, {v.y * w.z + v.z * w.y, v.z * w.x + v.x * w.z, v.x * w.y + v.y * w.x});
  // An underflow inside a minor is multiplied by a component of `u`, hence the factor.
  const double error = kVolumeError * permanent + kUnderflowError * (1 + u.x + u.y + u.z);
  if (std::abs(volume) > error) return volume > 0 ? 1 : -1;
  if (!(a.IsFinite() && b.IsFinite() && c.IsFinite() && d.IsFinite())) return 0;
  return ExactVolumeSign(a.ToArray(), b.ToArray(), c.ToArray(), d.ToArray());
}

bool AreCollinear(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c) {
  // Needed up front: a NaN in z would not show in the xy shadow, which could then answer false.
  if (!(a.IsFinite() && b.IsFinite() && c.IsFinite())) return true;
  for (int axis = 0; axis < 3; ++axis) {
    const auto shadow = [axis](const VKMMathPoint& point) {
      return VKMMathPoint2D(point[axis], point[(axis + 1) % 3]);
    };
    // One shadow is not enough: (0,0,0), (0,0,1), (1,0,0) are in line in xy and yz, and zx tells
    // them apart.
    if (Orientation(shadow(a), shadow(b), shadow(c)) != 0) return false;
  }
  return true;
}

}  // namespace vkm
