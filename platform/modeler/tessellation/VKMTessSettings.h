#pragma once

#include "platform/math/VKMMathConstants.h"

/// How closely a tessellation follows its body.
///
/// The sag is the largest distance from the exact shape, the step the longest segment or triangle
/// edge, and the angle the largest turn of the tangent or normal along one, in radians. On a body
/// or a curve, sag and step are at least the resolution, and refinement ends at that size.
class VKMTessSettings {
public:
  /// The three integers and the name have no effect.
  explicit VKMTessSettings(double sag, double step = VKMMathInfinite,
                           double angle = VKMMathInfinite, int = 0, int = 0, int = 0,
                           const char* /*application*/ = nullptr)
      : _sag(sag), _step(step), _angle(angle) {}

  double GetSag() const { return _sag; }
  double GetStep() const { return _step; }
  double GetAngle() const { return _angle; }
  void SetStep(double step) { _step = step; }

  /// A step or angle that is not positive, or is `VKMMathInfinite`, sets no limit.
  bool IsStepActive() const { return IsActive(_step); }
  bool IsAngleActive() const { return IsActive(_angle); }

private:
  static bool IsActive(double limit) { return limit > 0 && limit < VKMMathInfinite; }

  double _sag;
  double _step;
  double _angle;
};
