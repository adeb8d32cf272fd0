#pragma once

#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {

/// Lengths along a curve: the closed form on lines and circles, else from a table built once.
///
/// The curve must outlive this object. Parameters beyond the limits are answered too, more slowly.
class VKM_EXPORT CurveLength {
public:
  CurveLength(const ParametricCurve& curve, const VKMCrvLimits& limits);

  /// The length over the limits.
  double Total() const { return Between(_limits.GetLow(), _limits.GetHigh()); }

  /// Never negative.
  double Between(double a, double b) const;

  /// The parameter that lies `length` after `start`, or before it for a negative length. It stops
  /// at the limits.
  double ParameterAt(double start, double length) const;

private:
  double FromLowLimit(double t) const;

  const ParametricCurve* _curve;
  VKMCrvLimits _limits;
  std::optional<double> _speed;
  std::vector<double> _parameters;
  std::vector<double> _lengths;
};

}  // namespace vkm
