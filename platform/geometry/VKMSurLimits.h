/*
 * Holds one range for u and one for v and answers each question by asking both, direction by
 * direction. It also defines `VKMSurParam::SetParam`, which needs the complete box type, so
 * callers of that method must include this header.
 */
#pragma once

#include "platform/geometry/VKMCrvLimits.h"
#include "platform/geometry/VKMSurParam.h"

/// A box of surface parameters, always rising in both directions.
class VKMSurLimits {
public:
  constexpr VKMSurLimits() = default;
  constexpr VKMSurLimits(const VKMCrvLimits& u, const VKMCrvLimits& v) : _ranges{u, v} {}

  /// From two opposite corners.
  constexpr VKMSurLimits(const VKMSurParam& a, const VKMSurParam& b,
                         VKMVerificationMode = VKMFullVerification)
      : _ranges{{a.GetU(), b.GetU()}, {a.GetV(), b.GetV()}} {}

  constexpr const VKMCrvLimits& GetRangeU() const { return _ranges[0]; }
  constexpr const VKMCrvLimits& GetRangeV() const { return _ranges[1]; }
  constexpr const VKMCrvLimits& operator[](int direction) const { return _ranges[direction]; }
  // Lets one direction be replaced alone, as `VKMSurface::SetLimits` does.
  constexpr VKMCrvLimits& operator[](int direction) { return _ranges[direction]; }

  constexpr VKMSurParam GetLow() const { return At(0, 0); }
  constexpr VKMSurParam GetHigh() const { return At(1, 1); }
  constexpr void GetExtremities(double& lowU, double& lowV, double& highU, double& highV) const {
    lowU = _ranges[0].GetLow();
    lowV = _ranges[1].GetLow();
    highU = _ranges[0].GetHigh();
    highV = _ranges[1].GetHigh();
  }

  // Fractions run from 0 at the low end to 1 at the high end: with u in 0..4 and v in 10..20,
  // (0.5, 0.5) gives (2, 15).
  constexpr VKMSurParam At(double fractionU, double fractionV) const {
    return {_ranges[0].At(fractionU), _ranges[1].At(fractionV)};
  }
  constexpr bool Contains(const VKMSurParam& at) const {
    return _ranges[0].Contains(at[0]) && _ranges[1].Contains(at[1]);
  }
  // Each direction is clamped by itself: in that same box (5, 12) becomes (4, 12).
  constexpr VKMSurParam Clamp(const VKMSurParam& at) const {
    return {_ranges[0].Clamp(at[0]), _ranges[1].Clamp(at[1])};
  }
  bool IsFinite() const { return _ranges[0].IsFinite() && _ranges[1].IsFinite(); }

  friend constexpr bool operator==(const VKMSurLimits&, const VKMSurLimits&) = default;

private:
  VKMCrvLimits _ranges[2];
};

constexpr void VKMSurParam::SetParam(double fractionU, double fractionV, const VKMSurLimits& box) {
  *this = box.At(fractionU, fractionV);
}
