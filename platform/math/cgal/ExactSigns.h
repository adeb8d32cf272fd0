#pragma once

#include <array>

// Signs in multiple precision, of finite coordinates. Callers go through Predicates.h, which
// settles most cases in doubles.

namespace vkm {

/// The sign of (b - a) x (d - c).
int ExactCrossSign(const std::array<double, 2>& a, const std::array<double, 2>& b,
                   const std::array<double, 2>& c, const std::array<double, 2>& d);

/// The sign of the determinant of b - a, c - a and d - a.
int ExactVolumeSign(const std::array<double, 3>& a, const std::array<double, 3>& b,
                    const std::array<double, 3>& c, const std::array<double, 3>& d);

}  // namespace vkm
