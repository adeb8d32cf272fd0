/*
 * Projects a cloud of float or double triples into the 2D coordinates of a plane and tracks the
 * largest finite coordinates. The source pointer is kept, because a change of plane projects the
 * cloud again.
 */
#include "VKMCloudProjectCloudOnPlane.h"

#include <algorithm>

#include "foundation/MemoryGuard.h"

VKMCloudProjectCloudOnPlane::VKMCloudProjectCloudOnPlane(const float* points, int count,
                                                         const VKMMathPlane& plane)
    : _floats(points), _count(points ? std::max(count, 0) : 0), _plane(plane) {
  Run();
}

VKMCloudProjectCloudOnPlane::VKMCloudProjectCloudOnPlane(const double* points, int count,
                                                         const VKMMathPlane& plane)
    : _doubles(points), _count(points ? std::max(count, 0) : 0), _plane(plane) {
  Run();
}

void VKMCloudProjectCloudOnPlane::SetPlane(const VKMMathPlane& plane, double tolerance) {
  // The tolerance serves both as a distance and as an angle in radians; zero, negative or NaN
  // demands an exact match.
  const double limit = tolerance > 0 ? tolerance : 0.0;
  const auto isNear = [limit](const VKMMathVector& a, const VKMMathVector& b) {
    return a == b || (limit > 0 && a.GetAngleTo(b) <= limit);
  };
  if (plane.GetOrigin().DistanceTo(_plane.GetOrigin()) <= limit &&
      isNear(plane.GetFirstDirection(), _plane.GetFirstDirection()) &&
      isNear(plane.GetSecondDirection(), _plane.GetSecondDirection())) {
    // The old plane stays the reference, so many small moves cannot add up unnoticed.
    return;
  }
  _plane = plane;
  Run();
}

void VKMCloudProjectCloudOnPlane::Run() {
  _result = vkm::WithMemoryGuard([this] { return VKMMathSetOfPointsND(2, _count); });
  std::optional<VKMMathPoint2D> maxima;
  for (std::size_t at = 0; at < 3 * static_cast<std::size_t>(_count); at += 3) {
    const VKMMathPoint2D uv =
        _plane.Project(_floats ? VKMMathPoint(_floats + at) : VKMMathPoint(_doubles + at));
    // Non-finite points are added too, so that positions in the result match those in the cloud.
    _result.AddPoint(uv);
    if (!uv.IsFinite()) continue;
    // Starting from the first finite point keeps maxima right for negative values: (-5, -2) and
    // (-3, -7) give (-3, -2).
    maxima = maxima ? VKMMathPoint2D(std::max(maxima->x, uv.x), std::max(maxima->y, uv.y)) : uv;
  }
  _maxima = maxima.value_or(VKMMathPoint2D());
}
