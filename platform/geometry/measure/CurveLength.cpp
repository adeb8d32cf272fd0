/*
 * Measures arc length along a curve and inverts it. The constructor either keeps a constant speed
 * or fills two parallel tables, parameters and running lengths, from which FromLowLimit adds a
 * tabulated length and one quadrature over the rest. Between and ParameterAt try the speed first,
 * so FromLowLimit runs only when the tables are filled.
 */
#include "platform/geometry/measure/CurveLength.h"

#include "platform/geometry/internal/CurvePartition.h"
#include "platform/geometry/internal/GaussRule.h"
#include "platform/geometry/internal/Require.h"

namespace vkm {
namespace {

/// Gauss-Legendre quadrature of the speed with eight points.
double Quadrature(const ParametricCurve& curve, const VKMCrvLimits& range) {
  double sum = 0;
  for (const auto& [fraction, weight] : kGaussRule)
    sum += weight * curve.EvalFirstDeriv(range.At(fraction)).Norm();
  return sum * range.GetSpan();
}

/// Halves a range until one quadrature measures each part, and reports their ends and lengths.
template <class Report>
void Tabulate(const ParametricCurve& curve, const VKMCrvLimits& range, double length, double noise,
              const Report& report, int depth = 0) {
  constexpr int kMaxDepth = 16;
  const VKMCrvLimits first(range.GetLow(), range.At(0.5));
  const VKMCrvLimits second(range.At(0.5), range.GetHigh());
  const double firstLength = Quadrature(curve, first);
  const double secondLength = Quadrature(curve, second);
  const double error = std::abs(firstLength + secondLength - length);
  // At depth 16 the halves are reported whatever their error, so the recursion ends with at most
  // 2^17 rows per piece. The noise term stops the halving where rounding outweighs the relative
  // bound.
  if (error > kNumericalEpsilon * length + noise && depth < kMaxDepth) {
    Tabulate(curve, first, firstLength, noise, report, depth + 1);
    Tabulate(curve, second, secondLength, noise, report, depth + 1);
    return;
  }
  report(first.GetHigh(), firstLength);
  report(second.GetHigh(), secondLength);
}

}  // namespace

CurveLength::CurveLength(const ParametricCurve& curve, const VKMCrvLimits& limits)
    : _curve(&curve), _limits(limits), _speed(curve.GetConstantSpeed()) {
  Require(limits.IsFinite(), "The limits of a curve are not finite.");
  if (_speed) return;
  _parameters = {limits.GetLow()};
  _lengths = {0};
  const CurvePartition partition(curve, limits);
  const double noise = CurvePartition::kNoiseInRoundings * partition.Rounding();
  for (const CurvePiece& piece : partition.Pieces())
    Tabulate(curve, piece.range, Quadrature(curve, piece.range), noise,
             [&](double end, double length) {
               _parameters.push_back(end);
               _lengths.push_back(_lengths.back() + length);
             });
}

double CurveLength::FromLowLimit(double t) const {
  // Outside the limits a temporary table over the gap serves this one call. The recursion ends
  // there, because Total stays within the limits of its own object.
  if (t < _limits.GetLow()) return -CurveLength(*_curve, {t, _limits.GetLow()}).Total();
  if (t > _limits.GetHigh())
    return _lengths.back() + CurveLength(*_curve, {_limits.GetHigh(), t}).Total();
  // The last row not beyond t: with parameters 0, 0.5 and 1, t = 0.7 gives row 1 and a quadrature
  // from 0.5 to 0.7, while t = 1 gives the last row and no quadrature.
  const size_t row = std::ranges::upper_bound(_parameters, t) - _parameters.begin() - 1;
  return _lengths[row] + (t == _parameters[row] ? 0 : Quadrature(*_curve, {_parameters[row], t}));
}

double CurveLength::Between(double a, double b) const {
  Require(std::isfinite(b - a), "A length is asked between parameters that are not finite.");
  return _speed ? std::abs(b - a) * *_speed : std::abs(FromLowLimit(b) - FromLowLimit(a));
}

double CurveLength::ParameterAt(double start, double length) const {
  Require(std::isfinite(start) && !std::isnan(length), "A length or its start is not a number.");
  if (length == 0 || _speed == 0.0) return _limits.Clamp(start);
  if (_speed) return _limits.Clamp(start + length / *_speed);

  const double target = FromLowLimit(start) + length;
  // The two exits leave 0 < target < total, so row + 1 exists below. An infinite length ends here
  // too.
  if (target <= 0) return _limits.GetLow();
  if (target >= _lengths.back()) return _limits.GetHigh();
  const size_t row = std::ranges::upper_bound(_lengths, target) - _lengths.begin() - 1;
  const auto excess = [&](double t) {
    return Slope{FromLowLimit(t) - target, _curve->EvalFirstDeriv(t).Norm()};
  };
  // Past this line the residual is negative at the row and positive at the next one, which is the
  // bracket the solver gets.
  if (target == _lengths[row]) return _parameters[row];
  return SolveBracketed(excess, {_parameters[row], _parameters[row + 1]}, _lengths[row] - target,
                        _lengths[row + 1] - target);
}

}  // namespace vkm
