#pragma once

#include <optional>

#include "platform/math/VKMMathConstants.h"
#include "platform/math/VKMMathPoint2D.h"

/// The whole line through two 2D points. Through two equal points, it meets nothing.
class VKMMathLine2D {
public:
  VKMMathLine2D(const VKMMathPoint2D& start, const VKMMathPoint2D& end)
      : _origin(start), _direction((end - start).Normalized()) {}

  /// The common point when there is exactly one: none for parallel or identical lines.
  std::optional<VKMMathPoint2D> Intersect(const VKMMathLine2D& other) const {
    const double sine = Cross(_direction, other._direction);
    if (!(std::abs(sine) > vkm::kAngularEpsilon)) return std::nullopt;
    return _origin + Cross(other._origin - _origin, other._direction) / sine * _direction;
  }

private:
  VKMMathPoint2D _origin;
  VKMMathVector2D _direction;
};
