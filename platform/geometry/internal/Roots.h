#pragma once

#include <limits>

#include "platform/geometry/VKMCrvLimits.h"

namespace vkm {

/// A function's value and derivative.
struct Slope {
  double value;
  double derivative;
};

/// A zero of `function`, whose values at the two ends differ in sign: Newton's method, which falls
/// back on halving the bracket.
template <class Function>
double SolveBracketed(const Function& function, const VKMCrvLimits& bracket, double atLow,
                      double atHigh) {
  constexpr int kMaxSteps = 100;
  double low = bracket.GetLow();
  double high = bracket.GetHigh();
  const double precision =
      2 * std::numeric_limits<double>::epsilon() * std::max(std::abs(low), std::abs(high));
  double t = bracket.Clamp(bracket.At(atLow == atHigh ? 0.5 : atLow / (atLow - atHigh)));
  double lastMove = high - low;
  for (int step = 0; step < kMaxSteps && high - low > precision; ++step) {
    const Slope here = function(t);
    if (here.value == 0) break;
    ((here.value < 0) == (atLow < 0) ? low : high) = t;
    double next = t - here.value / here.derivative;
    if (std::abs(next - t) <= precision) return bracket.Clamp(next);
    if (!(next > low && next < high && std::abs(next - t) < lastMove / 2)) next = (low + high) / 2;
    lastMove = std::max(std::abs(next - t), (high - low) / 2);
    t = next;
  }
  return t;
}

/// Reports, rising, where `function` changes its sign within a range over which it is nearly a
/// cubic. Where it stays within `noise` of zero, one parameter stands for the whole stretch.
template <class Function, class Report>
void FindSignChanges(const Function& function, const VKMCrvLimits& range, const Slope& atLow,
                     const Slope& atHigh, double noise, const Report& report, int depth = 0) {
  constexpr int kMaxDepth = 12;
  // The Bezier coefficients of the cubic with these ends: it stays between them.
  const double third = range.GetSpan() / 3;
  const double hull[] = {atLow.value, atLow.value + third * atLow.derivative,
                         atHigh.value - third * atHigh.derivative, atHigh.value};
  const auto [least, most] = std::ranges::minmax(hull);
  if (std::max(-least, most) <= noise) return report(range.At(0.5));
  if (least >= 0 || most < 0) return;

  const bool monotone = std::ranges::is_sorted(hull) ||
                        std::ranges::is_sorted(hull, [](double a, double b) { return a > b; });
  if (monotone || depth == kMaxDepth) {
    if ((atLow.value < 0) != (atHigh.value < 0))
      report(SolveBracketed(function, range, atLow.value, atHigh.value));
    return;
  }
  const double middle = range.At(0.5);
  const Slope atMiddle = function(middle);
  FindSignChanges(function, {range.GetLow(), middle}, atLow, atMiddle, noise, report, depth + 1);
  FindSignChanges(function, {middle, range.GetHigh()}, atMiddle, atHigh, noise, report, depth + 1);
}

}  // namespace vkm
