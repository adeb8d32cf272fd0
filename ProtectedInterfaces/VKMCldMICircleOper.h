#pragma once

#include <vector>

#include "VKMCldStructCircles.h"

/// Maximum inscribed circle of a closed section, in its least-squares plane: the largest circle
/// through three points that holds no other point and does hold the centroid of their convex hull.
///
/// The containment test is relative to the size of each triangle, so the circle is found in any
/// model unit. Fewer than three points, collinear ones, or any that is not finite give no circle.
class VKM_EXPORT VKMCldMICircleOper {
public:
  /// Copies the points; null stands for none.
  explicit VKMCldMICircleOper(const std::vector<VKMMathPoint>* points);
  VKMCldMICircleOper(const VKMCldMICircleOper&) = default;
  VKMCldMICircleOper& operator=(const VKMCldMICircleOper&) = default;
  virtual ~VKMCldMICircleOper();

  /// Appends the largest circle and every other within 1e-6 of its radius (relative), in no order
  /// of size.
  /// Call it once: a second call appends them again.
  void InitMICircle();

  std::vector<VKMCldStructCircles> GetCircles() const { return _circles; }

  // `circle` is a position in that list, from 0; one out of range raises the index error.

  double GetRadiusMICircle(int circle) const;
  VKMMathPointf GetCenterMICircle(int circle) const;
  /// Writes three coordinates; null is ignored.
  void GetCenterMICircle(int circle, double* const centre) const;
  VKMMathVectorf GetNormaleMICircle(int circle) const;
  VKMMathVectorf GetGeneratriceMICircle(int circle) const;
  /// The indices, from 0, of the three points that the circle passes through.
  int* GetIndexMICircle(int circle);

private:
  std::vector<VKMMathPoint> _points;
  std::vector<VKMCldStructCircles> _circles;
};
