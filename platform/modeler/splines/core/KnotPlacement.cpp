/*
 * Chooses where the knots of a fit go: evenly at first, then shifted towards the arcs with the
 * largest errors, and with a lower limit on the width of an arc.
 */
#include "platform/modeler/splines/core/KnotPlacement.h"

#include <algorithm>
#include <cmath>

namespace vkm {

std::vector<double> EvenKnots(const VKMCrvLimits& range, int arcCount) {
  std::vector<double> knots;
  for (int i = 0; i <= arcCount; ++i) knots.push_back(range.At(static_cast<double>(i) / arcCount));
  return knots;
}

std::vector<double> BalancedKnots(std::span<const double> knots, std::span<const double> arcErrors,
                                  int degree) {
  // Even an arc without error keeps a share, so that no knot leaps far.
  constexpr double kLeastShare = 0.3;
  std::vector<double> balanced(knots.begin(), knots.end());
  // There has to be at least one error, and one more knot than errors.
  const double worst = std::ranges::max(arcErrors);
  if (!(worst > 0)) return balanced;

  // An arc's error grows with its width to the power degree + 1.
  std::vector<double> shares{0};
  for (const double error : arcErrors)
    shares.push_back(shares.back() +
                     std::max(kLeastShare, std::pow(error / worst, 1.0 / (degree + 1))));

  // With knots 0, 1, 2, errors 16 and 1 and degree 3 the shares are 1 and 0.5, summed to 0, 1,
  // 1.5. The middle knot belongs at 0.75, which lies in the first arc, so it moves from 1 to 0.75.
  size_t arc = 0;
  for (size_t i = 1; i < arcErrors.size(); ++i) {
    const double share = shares.back() * i / arcErrors.size();
    while (shares[arc + 1] < share) ++arc;
    balanced[i] = std::lerp(knots[arc], knots[arc + 1],
                            (share - shares[arc]) / (shares[arc + 1] - shares[arc]));
  }
  // Rounding can make neighbours coincide; the old knots are then kept.
  if (std::ranges::adjacent_find(balanced, std::ranges::greater_equal()) != balanced.end())
    return {knots.begin(), knots.end()};
  return balanced;
}

double NarrowestArc(const VKMCrvLimits& range) {
  constexpr double kShareOfSpan = 1e-7;
  constexpr double kShareOfValue = 1e-11;
  // Far from zero the rounding of the values decides: from 1e6 to 1e6 + 1 the limit is about 1e-5,
  // not 1e-7.
  const double size = std::max(std::abs(range.GetLow()), std::abs(range.GetHigh()));
  return std::max(kShareOfSpan * range.GetSpan(), kShareOfValue * size);
}

}  // namespace vkm
