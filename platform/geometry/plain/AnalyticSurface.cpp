/*
 * Evaluates a plane and four surfaces of revolution by closed formulas, and finds the nearest
 * parameters to a point. Apart from the plane, which is handled directly in its frame, a surface
 * is a meridian of axis distance and height at v, turned by the angle u about the frame's normal.
 * Projection goes the other way: it reduces the point to its axis distance and height and solves
 * for v there. Its answer suits limits that pass the single-sheet test, which callers make first.
 */
#include "platform/geometry/plain/AnalyticSurface.h"

#include "platform/geometry/internal/Require.h"

namespace vkm {
namespace {

// NaN fails the comparison and infinity the second test.
bool IsPositive(double value) { return value > 0 && std::isfinite(value); }

VKMMathVector Radial(const VKMMathPlane& frame, double angle) {
  return frame.EvalVector({std::cos(angle), std::sin(angle)});
}

}  // namespace

/// A point of the curve that turns about the axis, and its two derivatives: x is the distance from
/// the axis and y the height. The first derivative is never zero.
struct AnalyticSurface::Meridian {
  VKMMathVector2D point, first, second;
};

AnalyticSurface::AnalyticSurface(Kind kind, const VKMMathPlane& frame, double radius,
                                 double minorRadius, double halfAngle)
    : _kind(kind),
      _frame(frame),
      _radius(radius),
      _minorRadius(minorRadius),
      _halfAngle(halfAngle) {
  Require(frame.GetOrigin().IsFinite(), "The origin of a surface is not finite.");
}

AnalyticSurface AnalyticSurface::Plane(const VKMMathPlane& frame) {
  return {Kind::Plane, frame, 0, 0, 0};
}

AnalyticSurface AnalyticSurface::Cylinder(const VKMMathPlane& frame, double radius) {
  Require(IsPositive(radius), "A cylinder needs a positive radius.");
  return {Kind::Cylinder, frame, radius, 0, 0};
}

AnalyticSurface AnalyticSurface::Cone(const VKMMathPlane& frame, double radius, double halfAngle) {
  Require(radius == 0 || IsPositive(radius), "A cone needs a radius that is not negative.");
  // A zero half-angle would make `ApexParameter` divide by zero.
  Require(halfAngle != 0 && std::abs(halfAngle) < VKMPIBY2, "A cone needs an acute half-angle.");
  return {Kind::Cone, frame, radius, 0, halfAngle};
}

AnalyticSurface AnalyticSurface::Sphere(const VKMMathPlane& frame, double radius) {
  Require(IsPositive(radius), "A sphere needs a positive radius.");
  return {Kind::Sphere, frame, radius, 0, 0};
}

AnalyticSurface AnalyticSurface::Torus(const VKMMathPlane& frame, double majorRadius,
                                       double minorRadius) {
  Require(IsPositive(majorRadius) && IsPositive(minorRadius), "A torus needs positive radii.");
  return {Kind::Torus, frame, majorRadius, minorRadius, 0};
}

VKMSurLimits AnalyticSurface::GetNaturalLimits(double size) const {
  const VKMCrvLimits turn(0, VKM2PI);
  const VKMCrvLimits open(-size, size);
  switch (_kind) {
    case Kind::Plane:
      return {open, open};
    case Kind::Cylinder:
      return {turn, open};
    case Kind::Cone:
      // With radius 2 and half-angle pi/6 the apex lies at -2 / 0.5 = -4, so a size of 10 gives -4
      // to 10. The sign of the half-angle puts the far end on the side where the cone widens.
      return {turn, VKMCrvLimits(open.Clamp(ApexParameter()), std::copysign(size, _halfAngle))};
    case Kind::Sphere:
      return {turn, VKMCrvLimits(-VKMPIBY2, VKMPIBY2)};
    case Kind::Torus:
      break;
  }
  return {turn, turn};
}

bool AnalyticSurface::IsSingleSheet(const VKMSurLimits& limits) const {
  const auto beforeAxis = [&](double v) {
    return MeridianAt(v).point.x >= -kNumericalEpsilon * (_radius + std::abs(v));
  };
  if (_kind == Kind::Plane) return true;
  if (_kind == Kind::Torus) return _minorRadius <= _radius;
  // Past half a turn the cosine can become positive again, so a latitude of 2 pi would pass the
  // end test below although the pole was crossed.
  if (_kind == Kind::Sphere && std::max(-limits[1].GetLow(), limits[1].GetHigh()) > VKMPI)
    return false;
  return beforeAxis(limits[1].GetLow()) && beforeAxis(limits[1].GetHigh());
}

AnalyticSurface::Meridian AnalyticSurface::MeridianAt(double v) const {
  if (_kind == Kind::Cylinder || _kind == Kind::Cone) {
    const VKMMathVector2D ruling(std::sin(_halfAngle), std::cos(_halfAngle));
    // A cylinder has a zero half-angle, so its ruling is (0, 1) and v is the height.
    return {{_radius + v * ruling.x, v * ruling.y}, ruling, {}};
  }
  // A sphere is treated as a tube about a centre that lies on the axis.
  const double offset = _kind == Kind::Torus ? _radius : 0;
  const double radius = _kind == Kind::Torus ? _minorRadius : _radius;
  const double out = radius * std::cos(v);
  const double up = radius * std::sin(v);
  return {{offset + out, up}, {-up, out}, {-out, -up}};
}

SurfaceJet AnalyticSurface::Eval(const VKMSurParam& at) const {
  if (_kind == Kind::Plane)
    return {EvalPoint(at), _frame.GetFirstDirection(), _frame.GetSecondDirection(), {}, {}, {}};
  const Meridian meridian = MeridianAt(at.GetV());
  const VKMMathVector radial = Radial(_frame, at.GetU());
  const VKMMathVector around = Cross(_frame.GetNormal(), radial);
  const auto turned = [&](const VKMMathVector2D& v) {
    return v.x * radial + v.y * _frame.GetNormal();
  };
  // Turning by u takes `radial` into `around` and `around` into minus `radial`, which gives the u
  // derivatives. At a pole or an apex the axis distance is zero, and `du` vanishes.
  return {.point = _frame.GetOrigin() + turned(meridian.point),
          .du = meridian.point.x * around,
          .dv = turned(meridian.first),
          .duu = -meridian.point.x * radial,
          .duv = meridian.first.x * around,
          .dvv = turned(meridian.second)};
}

VKMMathPoint AnalyticSurface::EvalPoint(const VKMSurParam& at) const {
  return _kind == Kind::Plane ? _frame.EvalPoint(at.GetU(), at.GetV()) : Eval(at).point;
}

VKMMathVector AnalyticSurface::EvalNormal(const VKMSurParam& at) const {
  if (_kind == Kind::Plane) return _frame.GetNormal();
  const Meridian meridian = MeridianAt(at.GetV());
  // This is the meridian's tangent turned by a right angle. It does not use `du`, so it still has
  // a length at a pole, where the cross product of the derivatives is zero.
  const VKMMathVector normal =
      meridian.first.y * Radial(_frame, at.GetU()) - meridian.first.x * _frame.GetNormal();
  // Su turns over past the axis. A pole whose parameter was rounded to a float is not past it.
  constexpr double kFloatRounding = 1e-6;
  const bool pastAxis = meridian.point.x < -kFloatRounding * _radius;
  return (pastAxis ? -normal : normal).Normalized();
}

double AnalyticSurface::GetPeriod(int direction) const {
  return (direction == 0 ? _kind != Kind::Plane : _kind == Kind::Torus) ? VKM2PI : 0;
}

VKMSurParam AnalyticSurface::Project(const VKMMathPoint& point, const VKMSurParam& near) const {
  const VKMMathPoint2D flat = _frame.Project(point);
  if (_kind == Kind::Plane) return {flat.x, flat.y};

  const double height = _frame.SignedDistanceTo(point);
  const double out = flat.AsVector().Norm();
  const auto angle = [&](double x, double y, double open) {
    // A point on the axis has no angle of its own, so it takes the one from `near`.
    return std::abs(x) + std::abs(y) <= kNumericalEpsilon * _radius ? open : std::atan2(y, x);
  };
  double v = height;
  if (_kind == Kind::Cone) {
    // The offset from the ruling's start is projected onto its unit direction. With radius 1 and
    // half-angle pi/4, a point at distance 3 and height 0 gives v = 1.414, whose foot is at
    // distance 2 and height 1.
    v = (out - _radius) * std::sin(_halfAngle) + height * std::cos(_halfAngle);
    // Beyond the apex the ruling would go on to the other half of the cone, so the apex itself is
    // the nearest point.
    v = _halfAngle > 0 ? std::max(v, ApexParameter()) : std::min(v, ApexParameter());
  } else if (_kind != Kind::Cylinder) {
    v = angle(_kind == Kind::Torus ? out - _radius : out, height, near.GetV());
  }
  return WrapNear({angle(flat.x, flat.y, near.GetU()), v}, near);
}

}  // namespace vkm
