#pragma once

#include <cmath>
#include <cstdint>

#include "platform/math/VKMMathPoint.h"

namespace vkm::test {

/// Pseudo-random values (SplitMix64) that are the same with every standard library.
///
/// Two draws in one argument list come in an unspecified order: draw into variables first.
class Random {
public:
  explicit Random(std::uint64_t seed = 1) : _state(seed) {}

  /// In [low, high).
  double Uniform(double low = 0, double high = 1) {
    return low + (high - low) * std::ldexp(static_cast<double>(Next() >> 11), -53);
  }

  /// From `first` to `last`, both included.
  int Integer(int first, int last) {
    return first + static_cast<int>(Next() % static_cast<std::uint64_t>(last - first + 1));
  }

  /// Normally distributed about 0.
  double Gaussian(double deviation = 1) {
    const double radius = std::sqrt(-2 * std::log(1 - Uniform()));
    return deviation * radius * std::cos(Uniform(0, VKM2PI));
  }

  /// Each coordinate in [-reach, reach).
  VKMMathVector Vector(double reach = 1) {
    return {Uniform(-reach, reach), Uniform(-reach, reach), Uniform(-reach, reach)};
  }
  VKMMathPoint Point(double reach = 1) { return VKMMathPoint(Vector(reach)); }

  /// Uniform on the unit sphere.
  VKMMathVector Direction() {
    return VKMMathVector{Gaussian(), Gaussian(), Gaussian()}.Normalized();
  }

private:
  std::uint64_t Next() {
    std::uint64_t bits = _state += 0x9E3779B97F4A7C15;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
    return bits ^ (bits >> 31);
  }

  std::uint64_t _state;
};

}  // namespace vkm::test
