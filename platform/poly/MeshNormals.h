#pragma once

#include <array>
#include <cmath>
#include <limits>

#include "platform/math/VKMMathPoint.h"
#include "platform/poly/MeshElements.h"

// The rules for normals that all meshes share, however they are stored.
namespace vkm {

/// The direction of `vector`, which came from terms of size `magnitude`. Zero when they cancel down
/// to rounding, whose direction means nothing.
inline VKMMathVector DirectionOf(const VKMMathVector& vector, double magnitude) {
  constexpr double kCancellation = 8 * std::numeric_limits<double>::epsilon();
  const double length = vector.Norm();
  const bool hasDirection = std::isfinite(length) && length > kCancellation * magnitude;
  return hasDirection ? vector / length : VKMMathVector();
}

/// The unit normal of the corners in their order; zero when the area is no more than rounding.
inline VKMMathVector NormalOfCorners(const std::array<VKMMathPoint, 3>& corners) {
  const VKMMathVector first = (corners[1] - corners[0]).Rescaled();
  const VKMMathVector second = (corners[2] - corners[0]).Rescaled();
  return DirectionOf(Cross(first, second), std::sqrt(first.SquareNorm() * second.SquareNorm()));
}

/// The weight of a triangle in the normal of the vertex at `corner`: its angle there.
inline double AngleAtCorner(const std::array<VKMMathPoint, 3>& corners, int corner) {
  return (corners[NextCorner(corner)] - corners[corner])
      .GetAngleTo(corners[PreviousCorner(corner)] - corners[corner]);
}

}  // namespace vkm
