#pragma once

#include <array>

#include "platform/math/Simplex.h"

/// Projects points on one triangle, which may be degenerate.
class VKMCldProjectionOnTriangle {
public:
  VKMCldProjectionOnTriangle(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c)
      : _triangle(a, b, c) {}

  /// Gives the nearest point of the triangle and the weights of its three corners there. Answers
  /// false, writing nothing, when the distance is not finite.
  bool Project(const VKMMathPoint& point, VKMMathPoint& projection,
               std::array<double, 3>& weights) const {
    const vkm::SimplexPoint nearest = vkm::NearestPoint(_triangle, point);
    if (!_triangle.IsFinite() || !std::isfinite(nearest.squareDistance)) return false;
    projection = nearest.point;
    weights = nearest.weights;
    return true;
  }

private:
  vkm::Simplex _triangle;
};
