#pragma once

#include <optional>
#include <vector>

#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// A curve's point and its first two derivatives at one parameter.
struct CurveJet {
  VKMMathPoint point;
  VKMMathVector first;
  VKMMathVector second;
};

/// What every computation asks of a curve, whether a factory holds it or it is a plain value.
///
/// Beyond its limits a curve continues its end arc, or goes round again, and does not raise. At a
/// knot the derivatives are those of the arc that starts there: see `JustBelow`.
class VKM_EXPORT ParametricCurve {
public:
  virtual ~ParametricCurve() = default;

  virtual CurveJet Eval(double t) const = 0;
  virtual VKMMathPoint EvalPoint(double t) const { return Eval(t).point; }
  VKMMathVector EvalFirstDeriv(double t) const { return Eval(t).first; }
  VKMMathVector EvalSecondDeriv(double t) const { return Eval(t).second; }

  /// 0 unless the curve is periodic.
  virtual double GetPeriod() const { return 0; }

  /// The parameters strictly inside the range at which two arcs join, rising.
  virtual std::vector<double> GetBreaks(const VKMCrvLimits&) const { return {}; }

  /// Those of the breaks at which the first derivative may jump.
  virtual std::vector<double> GetCorners(const VKMCrvLimits&) const { return {}; }

  /// The length per unit of parameter, on a line or a circle.
  virtual std::optional<double> GetConstantSpeed() const { return std::nullopt; }

protected:
  ParametricCurve() = default;
  ParametricCurve(const ParametricCurve&) = default;
  ParametricCurve& operator=(const ParametricCurve&) = default;
};

/// The high end of a range within one arc, moved inside by a few roundings: the derivatives there
/// are those of that arc, not of the next.
inline double JustBelow(const VKMCrvLimits& range) {
  constexpr double kRoundings = 1e-14;
  const double size = std::max(std::abs(range.GetLow()), std::abs(range.GetHigh()));
  return range.Clamp(range.GetHigh() - kRoundings * size);
}

/// The range cut at `breaks`, which rise inside it.
inline std::vector<VKMCrvLimits> SplitAt(const VKMCrvLimits& range,
                                         const std::vector<double>& breaks) {
  std::vector<VKMCrvLimits> parts;
  double low = range.GetLow();
  for (const double at : breaks) {
    parts.emplace_back(low, at);
    low = at;
  }
  parts.emplace_back(low, range.GetHigh());
  return parts;
}

}  // namespace vkm
