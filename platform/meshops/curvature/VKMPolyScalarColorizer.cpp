/*
 * Run sets a low and a high bound from the sorted finite values, and GetColor places a value
 * between them; until Run has set them both are 0, and every key gives green.
 */
#include "platform/meshops/curvature/VKMPolyScalarColorizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kClippedShare = 0.02;
/// Values that agree to this share of their size differ only by rounding.
constexpr double kLeastRange = 1e-9;

}  // namespace

void VKMPolyScalarColorizer::Run() {
  std::vector<double> sorted;
  for (const auto& [key, value] : _values) {
    if (std::isfinite(value)) sorted.push_back(value);
  }
  if (sorted.empty()) return;
  std::ranges::sort(sorted);
  // Rounds down, so 49 values lose none and 100 lose two at each end.
  const auto clipped = static_cast<std::size_t>(kClippedShare * static_cast<double>(sorted.size()));
  for (const std::size_t skipped : {clipped, std::size_t{0}}) {
    _low = sorted[skipped];
    _high = sorted[sorted.size() - 1 - skipped];
    if (_high - _low > kLeastRange * std::max(-_low, _high)) return;
  }
  // Equal bounds make GetColor skip its division and answer green.
  _high = _low;
}

std::array<double, 3> VKMPolyScalarColorizer::GetColor(int key) const {
  const auto found = _values.find(key);
  double warmth = 0;  // from -1, blue, to 1, red
  if (found != _values.end() && std::isfinite(found->second) && _high > _low) {
    // With bounds 0 and 10, 7.5 gives 0.5, half red and half green.
    warmth = 2 * (std::clamp(found->second, _low, _high) - _low) / (_high - _low) - 1;
  }
  return {std::max(warmth, 0.0), 1 - std::abs(warmth), std::max(-warmth, 0.0)};
}
