#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/geometry/VKMCrvLimits.h"

namespace vkm {

/// How many equal steps resolve the waves in the error of a fit of that degree on one arc.
constexpr int StepsPerArc(int degree) { return 3 * (degree + 2); }

/// Climbs from the value at `at` to the peak within one `step` of it, and moves `at` there.
template <class Function>
double ClimbPeak(const Function& function, const VKMCrvLimits& range, double step, double& at,
                 double value) {
  constexpr int kHalvings = 14;
  for (int halving = 0; halving < kHalvings; ++halving) {
    step /= 2;
    for (const double trial : {range.Clamp(at - step), range.Clamp(at + step)}) {
      const double found = function(trial);
      if (found <= value) continue;
      value = found;
      at = trial;
      break;
    }
  }
  return value;
}

/// A sampled peak below this share of the highest sample cannot be the highest.
inline constexpr double kPeakShare = 0.8;

/// The largest value of a function that is not negative and whose waves `steps` steps resolve.
template <class Function>
double LargestValue(const Function& function, const VKMCrvLimits& range, int steps) {
  const auto place = [&](int i) { return range.At(static_cast<double>(i) / steps); };
  std::vector<double> values;
  for (int i = 0; i <= steps; ++i) values.push_back(function(place(i)));

  double largest = std::ranges::max(values);
  for (int i = 0; i <= steps; ++i) {
    const bool isPeak =
        (i == 0 || values[i] > values[i - 1]) && (i == steps || values[i] >= values[i + 1]);
    if (!isPeak || values[i] < kPeakShare * largest) continue;
    double at = place(i);
    largest = std::max(largest, ClimbPeak(function, range, range.GetSpan() / steps, at, values[i]));
  }
  return largest;
}

}  // namespace vkm
