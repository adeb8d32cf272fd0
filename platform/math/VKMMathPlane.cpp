/*
 * Builds an orthonormal frame from a normal or from two directions, and finds where a line crosses
 * the plane. Both ways of building first reduce each direction to a unit or zero vector, so one
 * test covers zero and non-finite input. A frame is written even when the input gives no plane,
 * and `_isValid` records the difference.
 */
#include "platform/math/VKMMathPlane.h"

namespace {

// Below this sine the normal of two directions is mostly the rounding of their coordinates.
constexpr double kCollinearSine = 1e-10;

VKMMathVector UnitOrZero(const VKMMathVector& vector) {
  return vector.IsFinite() ? vector.Normalized() : VKMMathVector();
}

bool IsPlane(bool hasFrame, const VKMMathPoint& origin) { return hasFrame && origin.IsFinite(); }

}  // namespace

HRESULT VKMMathPlane::Set(const VKMMathPoint& origin, const VKMMathVector& normal) {
  const VKMMathVector unit = UnitOrZero(normal);
  _origin = origin;
  _normal = unit.IsZero() ? VKMMathVector::Axis(2) : unit;
  _first = _normal.AnyPerpendicular();
  _second = Cross(_normal, _first);
  _isValid = IsPlane(!unit.IsZero(), origin);
  return _isValid ? S_OK : E_FAIL;
}

HRESULT VKMMathPlane::Set(const VKMMathPoint& origin, const VKMMathVector& first,
                          const VKMMathVector& second) {
  VKMMathVector along = UnitOrZero(first);
  VKMMathVector aside = UnitOrZero(second);
  // For unit vectors the norm of the cross product is the sine of their angle, so the given
  // lengths do not matter. A zero direction gives 0 and fails.
  const bool spansPlane = Cross(along, aside).Norm() > kCollinearSine;
  if (!spansPlane) {
    if (along.IsZero()) {
      along = aside.AnyPerpendicular();
      if (aside.IsZero()) aside = along.AnyPerpendicular();
    } else {
      aside = along.AnyPerpendicular();
    }
  }
  _origin = origin;
  _first = along;
  // The cross product of nearly collinear directions leans towards them by its rounding.
  _normal = Cross(along, aside).Across(along).Normalized();
  // The order of the factors makes first x second equal the normal, as z x x = y does for the
  // world axes.
  _second = Cross(_normal, _first);
  _isValid = IsPlane(spansPlane, origin);
  return _isValid ? S_OK : E_FAIL;
}

std::optional<double> VKMMathPlane::Intersect(const VKMMathLine& line, double epsilon) const {
  const double sine = Dot(line.GetDirection(), _normal);
  if (!(std::abs(sine) > epsilon)) return std::nullopt;
  // Distance over sine is a length along the line, and the scale turns it into a parameter. From
  // 10 above the plane, straight down with scale 5, it is -10 / -1 / 5 = 2.
  const double parameter = -SignedDistanceTo(line.GetOrigin()) / sine / line.GetScale();
  return std::isfinite(parameter) ? std::optional(parameter) : std::nullopt;
}
