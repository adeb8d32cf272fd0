#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"

/// Convex hull of points in the plane, by a Graham scan with exact orientation tests.
///
/// The hull runs clockwise from the lowest of the leftmost points and holds corners only: repeated
/// points and points along a side are dropped. Collinear points give their two extremes, equal ones
/// that point twice, and fewer than two points themselves. If a coordinate is not finite, the hull
/// is empty. Indices count from 0.
class VKM_EXPORT VKMCldConvexHull2DOper {
public:
  explicit VKMCldConvexHull2DOper(std::vector<VKMMathPoint2D> points);

  /// Call it once: a second call appends the hull to the index list again.
  void ComputeConvexHull2D();

  int& GetNbPointConvexHull2D() { return _count; }

  /// The hull, clockwise.
  std::vector<int>& GetIndexConvexHull2D() { return _indices; }
  std::vector<VKMMathPoint2D> GetOrderedCloud() const;
  /// Picks from `points`, the 3D points from which the 2D ones were made. A list that is too short
  /// raises the index error.
  std::vector<VKMMathPoint> GetOrderedCloud(std::vector<VKMMathPoint> points) const;

  /// The same three in reverse order: counter-clockwise, ending at the start point.
  std::vector<int> GetIndexInversConvexHull2D() const;
  std::vector<VKMMathPoint2D> GetCounterClockWiseCloud() const;
  std::vector<VKMMathPoint> GetCounterClockWiseCloud(std::vector<VKMMathPoint> points) const;

private:
  std::vector<int> ClockwiseIndices() const;

  std::vector<VKMMathPoint2D> _points;
  int _count = 0;
  std::vector<int> _indices;
};
