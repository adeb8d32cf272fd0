#pragma once

#include <vector>

#include "platform/math/VKMMathPlane.h"

/// The least-squares plane of a set of points, with the maps between space and that plane.
class VKM_EXPORT VKMCldPlanMedian {
public:
  /// Copies the points, null standing for none. Call `InitPlanMedian` next.
  explicit VKMCldPlanMedian(const std::vector<VKMMathPoint>* points);
  /// A given plane, without points. Its first direction is the generatrix.
  explicit VKMCldPlanMedian(const VKMMathPlane& plane);

  /// Fits the plane through the points' centroid. Its normal has its component of largest magnitude
  /// positive (the first of those equal to a millionth), and the generatrix is the normal across
  /// the points' first principal direction, taken the same way, so that neither the order nor the
  /// place of the points changes them. Fewer than two points, or one that is not finite, give a
  /// plane normal to z.
  void InitPlanMedian();

  /// The coordinates of the points in the plane.
  std::vector<VKMMathPoint2D> projection() const;

  /// From coordinates in the plane to space. Null stands for the plane's origin.
  VKMMathPoint Reproject(const VKMMathPoint2D* point) const;
  std::vector<VKMMathPoint> Reproject(std::vector<VKMMathPoint2D> points) const;
  static VKMMathPoint Reproject(const VKMMathPoint2D& point, const VKMMathPlane& plane);
  static std::vector<VKMMathPoint> Reproject(std::vector<VKMMathPoint2D> points,
                                             VKMMathPlane plane);

  VKMMathPlane GetPlanMedian() const { return _plane; }
  VKMMathPoint GetCentreProjection() const { return _plane.GetOrigin(); }
  VKMMathVector GetNormaleCircle() const { return _normal; }
  /// The points' second principal axis. It lies in the plane, but is not one of its directions.
  VKMMathVector GetGeneratriceCircle() const { return _generatrix; }

private:
  VKMMathPlane _plane;
  VKMMathVector _normal;
  VKMMathVector _generatrix;
  std::vector<VKMMathPoint> _points;
};
