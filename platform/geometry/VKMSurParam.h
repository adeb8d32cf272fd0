#pragma once

#include <cmath>

class VKMSurLimits;

/// A surface's parameters (u, v).
class VKMSurParam {
public:
  constexpr VKMSurParam() = default;
  constexpr VKMSurParam(double u, double v) : _values{u, v} {}

  constexpr double GetU() const { return _values[0]; }
  constexpr double GetV() const { return _values[1]; }

  /// Direction 0 is u and 1 is v, here and wherever a surface takes a direction.
  constexpr double operator[](int direction) const { return _values[direction]; }
  constexpr double& operator[](int direction) { return _values[direction]; }

  /// Moves to a relative position in a box: (0.5, 0.5) is its middle.
  constexpr void SetParam(double fractionU, double fractionV, const VKMSurLimits& box);

  bool IsFinite() const { return std::isfinite(GetU()) && std::isfinite(GetV()); }
  friend constexpr bool operator==(const VKMSurParam&, const VKMSurParam&) = default;

private:
  double _values[2] = {0, 0};
};
