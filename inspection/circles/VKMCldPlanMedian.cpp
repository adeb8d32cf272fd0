/*
 * Fits a plane to a copy of the points and carries points between space and the plane's own 2D
 * coordinates. For an object built from points, InitPlanMedian comes first, as it sets the plane
 * that projection and the member forms of Reproject read.
 */
#include "VKMCldPlanMedian.h"

#include <utility>

#include "platform/math/PrincipalAxes.h"

VKMCldPlanMedian::VKMCldPlanMedian(const std::vector<VKMMathPoint>* points) {
  if (points) _points = *points;
}

// No points are held here, so projection gives an empty list, while Reproject works at once.
VKMCldPlanMedian::VKMCldPlanMedian(const VKMMathPlane& plane)
    : _plane(plane), _normal(plane.GetNormal()), _generatrix(plane.GetFirstDirection()) {}

void VKMCldPlanMedian::InitPlanMedian() {
  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxes(_points);
  _normal = frame.axes[2];
  _generatrix = frame.axes[1];
  _plane.Set(frame.center, _normal);
}

std::vector<VKMMathPoint2D> VKMCldPlanMedian::projection() const {
  std::vector<VKMMathPoint2D> projected;
  projected.reserve(_points.size());
  // Order is kept: entry i is the image of point i, so corner indices found in 2D also name the
  // points in space.
  for (const VKMMathPoint& point : _points) projected.push_back(_plane.Project(point));
  return projected;
}

VKMMathPoint VKMCldPlanMedian::Reproject(const VKMMathPoint2D* point) const {
  // A null point gives the plane's origin.
  return point ? _plane.EvalPoint(*point) : _plane.GetOrigin();
}

std::vector<VKMMathPoint> VKMCldPlanMedian::Reproject(std::vector<VKMMathPoint2D> points) const {
  return Reproject(std::move(points), _plane);
}

VKMMathPoint VKMCldPlanMedian::Reproject(const VKMMathPoint2D& point, const VKMMathPlane& plane) {
  return plane.EvalPoint(point);
}

std::vector<VKMMathPoint> VKMCldPlanMedian::Reproject(std::vector<VKMMathPoint2D> points,
                                                      VKMMathPlane plane) {
  std::vector<VKMMathPoint> inSpace;
  inSpace.reserve(points.size());
  for (const VKMMathPoint2D& point : points) inSpace.push_back(plane.EvalPoint(point));
  return inSpace;
}
