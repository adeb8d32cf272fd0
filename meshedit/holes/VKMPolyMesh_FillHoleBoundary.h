#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPoint2D.h"

/// A polygon on a caller's coordinates, and the places where it meets itself.
class VKM_EXPORT VKMPolyMesh_FillHoleBoundary {
public:
  /// How two segments meet.
  enum Kind { kAtEnd = -1, kApart = 0, kCrossing = 1, kCollinearFromSameStart = 2 };

  VKMPolyMesh_FillHoleBoundary(int count, const double* points, int dimension, double tolerance)
      : _tolerance(tolerance) {
    SetPoints(dimension, count, points);
  }
  virtual ~VKMPolyMesh_FillHoleBoundary();

  /// Borrows the points, of which the last may repeat the first. Answers 1, keeping none, when
  /// there is none, else 0. A dimension other than 2 or 3 leaves the polygon empty.
  int SetPoints(int dimension, int count, const double* points);

  /// Tests every pair of segments that are not adjacent, seen along two coordinate axes, and
  /// answers how many meet. Each has an entry in the five lists, which an empty polygon leaves as
  /// they are. Segment k starts at point k, from 0; an implied closing one is listed as 0.
  int FindSelfIntersections(int firstAxis, int secondAxis, VKMRawColldouble& firstRatios,
                            VKMRawColldouble& secondRatios, VKMRawCollint& firstSegments,
                            VKMRawCollint& secondSegments, VKMRawCollint& kinds) const;

  /// The ratios locate the meeting on ab and on cd; they are 0 for parallel segments, and not
  /// written for `kCollinearFromSameStart`.
  static Kind SegmentIntersection(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                  const VKMMathPoint2D& c, const VKMMathPoint2D& d,
                                  double& firstRatio, double& secondRatio, double tolerance);
  /// For a point on the line through the two ends, which count as between.
  static bool IsBetween(const VKMMathPoint2D& point, const VKMMathPoint2D& start,
                        const VKMMathPoint2D& end);

private:
  double _tolerance;
  int _count = 0;
  const double* _points = nullptr;
  int _dimension = 0;
};
