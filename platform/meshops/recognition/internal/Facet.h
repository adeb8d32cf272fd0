#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/meshops/recognition/FormFit.h"

namespace vkm {

/// What a triangle tells about the direction of the surface that it stands for.
struct Facet {
  VKMMathPoint center;
  VKMMathVector normal;  ///< Zero without area.
  double area = 0;
  double width = 0;  ///< The least of its heights.
  double length = 0;

  Facet(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c)
      : center(Centroid(a, b, c)),
        normal(TriangleNormal(a, b, c)),
        area(TriangleArea(a, b, c)),
        length(std::max({a.DistanceTo(b), b.DistanceTo(c), c.DistanceTo(a)})) {
    if (length > 0) width = 2 * area / length;
  }

  /// The angle by which moving the corners within `tolerance` can turn the normal.
  double Slack(double tolerance) const { return width > tolerance ? tolerance / width : VKMPI; }

  /// The angle to the form's normal, in either sense.
  double AngleTo(const VKMPolyGeometricForm& form) const {
    return std::asin(std::min(Cross(normal, form.NormalAt(center)).Norm(), 1.0));
  }
};

}  // namespace vkm
