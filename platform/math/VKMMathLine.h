#pragma once

#include "platform/math/VKMMathPoint.h"

/// A whole line with a parameter.
///
/// Without a direction (the default, a zero vector, two equal points) the line is its origin:
/// distances are to that point and it meets nothing.
class VKM_EXPORT VKMMathLine {
public:
  VKMMathLine() = default;

  /// The parameter is 0 at `start` and 1 at `end`.
  VKMMathLine(const VKMMathPoint& start, const VKMMathPoint& end) { Set(start, end); }
  void Set(const VKMMathPoint& start, const VKMMathPoint& end);

  /// The parameter is length, whatever the norm of `direction`.
  VKMMathLine(const VKMMathPoint& origin, const VKMMathVector& direction) {
    Set(origin, direction);
  }
  void Set(const VKMMathPoint& origin, const VKMMathVector& direction);

  const VKMMathPoint& GetOrigin() const { return _origin; }

  /// Unit, or zero.
  const VKMMathVector& GetDirection() const { return _direction; }

  /// The length covered by one unit of the parameter; 0 without a direction.
  double GetScale() const { return _scale; }

  VKMMathPoint EvalPoint(double parameter) const {
    return _origin + (parameter * _scale) * _direction;
  }

  /// The parameter of the foot of `point`.
  double Project(const VKMMathPoint& point) const {
    return _scale > 0 ? Dot(point - _origin, _direction) / _scale : 0;
  }

  VKMMathPoint Foot(const VKMMathPoint& point) const {
    return _origin + Dot(point - _origin, _direction) * _direction;
  }

  double DistanceTo(const VKMMathPoint& point) const {
    const VKMMathVector offset = point - _origin;
    return (_scale > 0 ? Cross(offset, _direction) : offset).Norm();
  }

  /// True when the lines are not parallel and pass within `gap` of each other inside both
  /// parameter ranges. A crossing up to `gap` beyond a range is clamped to it. The range and the
  /// parameter of `other` come first. The outputs are untouched when the lines do not meet.
  bool Intersect(const VKMMathLine& other, double otherMin, double otherMax, double thisMin,
                 double thisMax, double gap, double& otherParameter, double& thisParameter) const;

private:
  VKMMathPoint _origin;
  VKMMathVector _direction;
  double _scale = 0;
};
