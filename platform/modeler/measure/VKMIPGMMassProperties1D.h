#pragma once

#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/measure/CurveLength.h"

class VKMSoftwareConfiguration;

/// Lengths along a curve, on which it holds a reference. `vkm::CurveLength` computes them.
class VKM_EXPORT VKMIPGMMassProperties1D final : public vkm::RefCounted {
public:
  VKMIPGMMassProperties1D(VKMCurve& curve, const VKMCrvLimits& limits)
      : _curve(&curve), _length(curve, limits) {}

  /// Over the limits, or between two parameters in either order.
  double GetLength() const { return _length.Total(); }
  double GetLength(const VKMCrvParam& a, const VKMCrvParam& b) const {
    return _length.Between(a, b);
  }

  /// The parameter `length` after `start`, or before it for a negative one. It stops at the limits.
  VKMCrvParam GetParamAtLength(const VKMCrvParam& start, double length) const {
    return _length.ParameterAt(start, length);
  }

private:
  VKMCurve_var _curve;
  vkm::CurveLength _length;
};
