#pragma once

#include <limits>

inline constexpr double VKMPI = 3.141592653589793238462643383279502884;
inline constexpr double VKM2PI = 2 * VKMPI;
inline constexpr double VKMPIBY2 = VKMPI / 2;
inline constexpr double VKMPIBY4 = VKMPI / 4;

/// Factors: `degrees * VKMDegreeToRadian` is in radians.
inline constexpr double VKMDegreeToRadian = VKMPI / 180;
inline constexpr double VKMRadianToDegree = 180 / VKMPI;

inline constexpr double VKMdoubleMax = std::numeric_limits<double>::max();

/// Stands for "unbounded". It is finite, and so are its square and its cube.
inline constexpr double VKMMathInfinite = 1e100;

namespace vkm {

/// The default angular epsilon, in radians: directions closer than this are parallel.
inline constexpr double kAngularEpsilon = 1e-6;

/// The default numerical epsilon: a ratio below this is rounding noise.
inline constexpr double kNumericalEpsilon = 1e-12;

constexpr double Square(double value) { return value * value; }

}  // namespace vkm
