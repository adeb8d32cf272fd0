#pragma once

#include <variant>

#include "platform/geometry/VKMSurLimits.h"
#include "platform/geometry/plain/NurbsCurveData.h"

class VKMMathPlane;

namespace vkm {

/// The line `origin + t velocity`; a constant curve when the velocity is zero.
struct VKM_EXPORT LinearCurve final : ParametricCurve {
  LinearCurve(const VKMMathPoint& atZero, const VKMMathVector& perUnit)
      : origin(atZero), velocity(perUnit) {}

  /// The line that is at `start` and `end` at the two limits.
  static LinearCurve Through(const VKMMathPoint& start, const VKMMathPoint& end,
                             const VKMCrvLimits& limits);

  CurveJet Eval(double t) const override { return {origin + t * velocity, velocity, {}}; }
  std::optional<double> GetConstantSpeed() const override;

  VKMMathPoint origin;
  VKMMathVector velocity;
};

/// The ellipse or circle `center + cos(t) cosineAxis + sin(t) sineAxis`.
struct VKM_EXPORT ConicCurve final : ParametricCurve {
  ConicCurve(const VKMMathPoint& middle, const VKMMathVector& toZero,
             const VKMMathVector& toQuarter)
      : center(middle), cosineAxis(toZero), sineAxis(toQuarter) {}

  CurveJet Eval(double t) const override;
  double GetPeriod() const override { return VKM2PI; }
  std::optional<double> GetConstantSpeed() const override;

  VKMMathPoint center;
  VKMMathVector cosineAxis;
  VKMMathVector sineAxis;
};

/// Any curve that has a closed form, as a value.
///
/// It also serves as a *trace*, a curve in a surface's parameter plane: x is then u, y is v and z
/// is 0.
using PlainCurve = std::variant<LinearCurve, ConicCurve, NurbsCurveData>;

VKM_EXPORT const ParametricCurve& AsParametric(const PlainCurve& curve);

/// Surface parameters as a point of a trace, and back.
constexpr VKMMathPoint ToTracePoint(const VKMSurParam& at) { return {at.GetU(), at.GetV(), 0}; }
constexpr VKMSurParam ToSurParam(const VKMMathPoint& point) { return {point.x, point.y}; }

/// The trace of a curve's orthogonal projection on a plane, and the curve in space that a trace
/// draws on a plane. Both are exact and keep the parameter.
VKM_EXPORT PlainCurve TraceOnPlane(const PlainCurve& curve, const VKMMathPlane& plane);
VKM_EXPORT PlainCurve LiftFromPlane(const PlainCurve& trace, const VKMMathPlane& plane);

/// The curve moved by `offset`: a trace by a period, say.
VKM_EXPORT PlainCurve Translated(const PlainCurve& curve, const VKMMathVector& offset);

}  // namespace vkm
