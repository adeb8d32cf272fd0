#pragma once

/// A curve's parameter: length on a line, radians on a conic, the knot value on a NURBS.
///
/// It converts to and from its value, so that it can be compared and computed with.
class VKMCrvParam {
public:
  constexpr VKMCrvParam(double value = 0) : _value(value) {}
  constexpr operator double() const { return _value; }
  constexpr double GetParam() const { return _value; }

  /// Moves to `from + fraction (to - from)`, which is exactly `to` for a fraction of 1.
  constexpr void SetParam(double fraction, const VKMCrvParam& from, const VKMCrvParam& to) {
    _value = fraction == 1 ? to._value : from._value + fraction * (to._value - from._value);
  }

private:
  double _value;
};
