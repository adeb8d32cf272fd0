#pragma once

#include "platform/math/VKMMathPlane.h"

/// A full circle. The angle from the first direction is `scale * parameter + shift`.
class VKMMathCircle {
public:
  /// The directions make a frame as for `VKMMathPlane`. A scale of 0 counts as 1.
  VKMMathCircle(const VKMMathPoint& center, const VKMMathVector& first, const VKMMathVector& second,
                double radius, double scale = 1, double shift = 0)
      : _plane(center, first, second),
        _radius(radius),
        _scale(scale == 0 ? 1 : scale),
        _shift(shift) {}

  VKMMathPoint EvalPoint(double parameter) const {
    const double angle = _scale * parameter + _shift;
    return _plane.EvalPoint(_radius * std::cos(angle), _radius * std::sin(angle));
  }

  /// The parameter of the nearest point, at an angle from 0 to 2 pi. It never fails: a point of
  /// the axis goes to the angle 0.
  double Project(const VKMMathPoint& point) const {
    const double angle = VKMMathVector2D(1, 0).GetSignedAngleTo(_plane.Project(point).AsVector());
    return ((angle < 0 ? angle + VKM2PI : angle) - _shift) / _scale;
  }

  double DistanceTo(const VKMMathPoint& point) const {
    return point.DistanceTo(EvalPoint(Project(point)));
  }

private:
  VKMMathPlane _plane;
  double _radius;
  double _scale;
  double _shift;
};
