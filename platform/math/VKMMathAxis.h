#pragma once

#include "platform/math/VKMMathPoint.h"

/// An axis system: an origin and three unit directions. The default is the world's.
class VKMMathAxis {
public:
  VKMMathAxis() = default;

  /// The directions are normalised. The caller makes them perpendicular to each other.
  VKMMathAxis(const VKMMathPoint& origin, const VKMMathVector& first, const VKMMathVector& second,
              const VKMMathVector& third)
      : _origin(origin),
        _first(first.Normalized()),
        _second(second.Normalized()),
        _third(third.Normalized()) {}
  void Set(const VKMMathPoint& origin, const VKMMathVector& first, const VKMMathVector& second,
           const VKMMathVector& third) {
    *this = VKMMathAxis(origin, first, second, third);
  }

  const VKMMathPoint& GetOrigin() const { return _origin; }
  const VKMMathVector& GetFirstDirection() const { return _first; }
  const VKMMathVector& GetSecondDirection() const { return _second; }
  const VKMMathVector& GetThirdDirection() const { return _third; }
  void GetDirections(VKMMathVector& first, VKMMathVector& second, VKMMathVector& third) const {
    first = _first;
    second = _second;
    third = _third;
  }

  /// From world coordinates to those of this system, and back.
  VKMMathVector ToLocal(const VKMMathVector& world) const {
    return {Dot(world, _first), Dot(world, _second), Dot(world, _third)};
  }
  VKMMathPoint ToLocal(const VKMMathPoint& world) const {
    return VKMMathPoint(ToLocal(world - _origin));
  }
  VKMMathVector ToWorld(const VKMMathVector& local) const {
    return local.x * _first + local.y * _second + local.z * _third;
  }
  VKMMathPoint ToWorld(const VKMMathPoint& local) const {
    return _origin + ToWorld(local.AsVector());
  }

private:
  VKMMathPoint _origin;
  VKMMathVector _first{1, 0, 0};
  VKMMathVector _second{0, 1, 0};
  VKMMathVector _third{0, 0, 1};
};
