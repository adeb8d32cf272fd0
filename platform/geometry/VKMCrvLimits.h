#pragma once

#include <algorithm>
#include <cmath>

#include "platform/geometry/VKMCrvParam.h"

/// Limits sort their values in either mode.
enum VKMVerificationMode { VKMNoVerification = 0, VKMFullVerification = 1 };

/// A range of curve parameters, always rising.
class VKMCrvLimits {
public:
  constexpr VKMCrvLimits() = default;
  constexpr VKMCrvLimits(double a, double b, VKMVerificationMode = VKMFullVerification)
      : _low(b < a ? b : a), _high(b < a ? a : b) {}

  constexpr double GetLow() const { return _low; }
  constexpr double GetHigh() const { return _high; }
  constexpr void GetExtremities(VKMCrvParam& low, VKMCrvParam& high) const {
    low = _low;
    high = _high;
  }
  constexpr double GetSpan() const { return _high - _low; }
  bool IsFinite() const { return std::isfinite(GetSpan()); }

  /// The parameter at a relative position: exactly the low limit for 0 and the high one for 1.
  constexpr double At(double fraction) const {
    return fraction == 1 ? _high : _low + fraction * GetSpan();
  }
  constexpr bool Contains(double t) const { return _low <= t && t <= _high; }
  constexpr double Clamp(double t) const { return std::clamp(t, _low, _high); }

  /// `t` itself when it is inside or `period` is 0; otherwise `t` moved by whole periods into the
  /// range, or as near to it as they bring it.
  double Wrap(double t, double period) const {
    if (period <= 0 || Contains(t)) return t;
    return t - period * std::round((t - At(0.5)) / period);
  }

  friend constexpr bool operator==(const VKMCrvLimits&, const VKMCrvLimits&) = default;

private:
  double _low = 0;
  double _high = 0;
};
