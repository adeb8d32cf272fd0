/*
 * Finds where a polygon, flattened onto two coordinate axes, meets itself. FindSelfIntersections
 * pairs each segment with the later ones that share no point with it and hands their ends to
 * SegmentIntersection. That solves for the two ratios when the directions differ, and otherwise
 * lets CollinearOverlap compare extents along one axis. SetPoints must have kept an array, which
 * has to outlive the searches.
 */
#include "meshedit/holes/VKMPolyMesh_FillHoleBoundary.h"

#include <algorithm>

namespace {

using Boundary = VKMPolyMesh_FillHoleBoundary;

constexpr double kParallelDeterminant = 1e-12;
constexpr double kNullSquareLength = 1e-12;
// Square root of the limit above, so both tests draw the line at the same length.
constexpr double kNullLength = 1e-6;

Boundary::Kind CollinearOverlap(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                const VKMMathPoint2D& c, const VKMMathPoint2D& d,
                                double tolerance) {
  const auto atEndIf = [](bool meet) { return meet ? Boundary::kAtEnd : Boundary::kApart; };
  const bool firstIsPoint = a.SquareDistanceTo(b) < kNullSquareLength;
  const bool secondIsPoint = c.SquareDistanceTo(d) < kNullSquareLength;
  // Two points pass the caller's collinearity test wherever they lie, because their cross products
  // are zero, so their distance has to decide.
  if (firstIsPoint && secondIsPoint) return atEndIf(a.SquareDistanceTo(c) < kNullSquareLength);
  if (firstIsPoint) return atEndIf(Boundary::IsBetween(a, c, d));
  if (secondIsPoint) return atEndIf(Boundary::IsBetween(c, a, b));

  const int axis = std::abs(d.x - c.x) > kNullLength ? 0 : 1;
  // The braces choose the overload that returns copies; the two-argument form returns references,
  // which could dangle.
  const auto [firstLow, firstHigh] = std::minmax({a[axis], b[axis]});
  const auto [secondLow, secondHigh] = std::minmax({c[axis], d[axis]});
  if (firstLow == secondLow) return Boundary::kCollinearFromSameStart;
  // Negative when the extents overlap: 0 to 4 and 3 to 6 give 3 - 4 = -1. Extents that merely
  // touch give 0 and count as crossing, not as an end.
  const double gap = secondLow > firstLow ? secondLow - firstHigh : firstLow - secondHigh;
  return gap <= tolerance ? Boundary::kCrossing : Boundary::kApart;
}

}  // namespace

Boundary::~VKMPolyMesh_FillHoleBoundary() = default;

int Boundary::SetPoints(int dimension, int count, const double* points) {
  // Cleared before the checks, so a refused call also drops the former polygon.
  _count = 0;
  _points = nullptr;
  if (count < 1 || !points) return 1;
  _dimension = dimension;
  if (dimension == 2 || dimension == 3) {
    _count = count;
    _points = points;
  }
  return 0;
}

int Boundary::FindSelfIntersections(int firstAxis, int secondAxis, VKMRawColldouble& firstRatios,
                                    VKMRawColldouble& secondRatios, VKMRawCollint& firstSegments,
                                    VKMRawCollint& secondSegments, VKMRawCollint& kinds) const {
  if (!_points) return 0;
  firstRatios.RemoveAll();
  secondRatios.RemoveAll();
  firstSegments.RemoveAll();
  secondSegments.RemoveAll();
  kinds.RemoveAll();

  // Both axes must be below the dimension, since they index straight into a point's coordinates.
  const auto point = [&](int index) {
    return VKMMathPoint2D(_points[_dimension * index + firstAxis],
                          _points[_dimension * index + secondAxis]);
  };
  const auto test = [&](int first, int secondStart, int secondEnd) {
    // The zeros are what gets listed for kCollinearFromSameStart, which leaves the ratios
    // unwritten.
    double firstRatio = 0.0;
    double secondRatio = 0.0;
    const Kind kind = SegmentIntersection(point(first), point(first + 1), point(secondStart),
                                          point(secondEnd), firstRatio, secondRatio, _tolerance);
    if (kind == kApart) return;
    kinds.Append(kind);
    firstRatios.Append(firstRatio);
    secondRatios.Append(secondRatio);
    firstSegments.Append(first);
    secondSegments.Append(secondStart);
  };

  const int last = _count - 1;
  const bool isClosed = std::equal(_points, _points + _dimension, _points + _dimension * last);
  for (int first = 0; first < last; ++first) {
    // In a closed polygon the last segment ends where segment 0 starts. With five points, the
    // fifth repeating the first, the pairs are 0 with 2 and 1 with 3.
    const int end = isClosed && first == 0 ? last - 1 : last;
    for (int second = first + 2; second < end; ++second) test(first, second, second + 1);
  }
  if (!isClosed) {
    // The closing segment touches segments 0 and last - 1, so both are left out. Its ratio runs
    // from point 0 towards the last point.
    for (int segment = 1; segment < last - 1; ++segment) test(segment, 0, last);
  }
  return kinds.Size();
}

Boundary::Kind Boundary::SegmentIntersection(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                                             const VKMMathPoint2D& c, const VKMMathPoint2D& d,
                                             double& firstRatio, double& secondRatio,
                                             double tolerance) {
  const VKMMathVector2D first = b - a;
  const VKMMathVector2D second = d - c;
  const VKMMathVector2D offset = a - c;
  const double determinant = Cross(first, second);
  if (std::abs(determinant) > kParallelDeterminant) {
    // For (0,0)-(2,0) and (1,-1)-(1,1) the determinant is 4 and both cross products are 2, so both
    // ratios are 0.5. The tolerance here is a fraction of a segment's length, not a distance.
    firstRatio = Cross(second, offset) / determinant;
    secondRatio = Cross(first, offset) / determinant;
    const auto isBeyond = [&](double ratio) { return ratio < -tolerance || ratio > 1 + tolerance; };
    const auto isAtEnd = [&](double ratio) {
      return std::abs(ratio) < tolerance || std::abs(1 - ratio) < tolerance;
    };
    if (isBeyond(firstRatio) || isBeyond(secondRatio)) return kApart;
    return isAtEnd(firstRatio) || isAtEnd(secondRatio) ? kAtEnd : kCrossing;
  }

  // Each cross product is a segment's length times the distance of the other's line from it, so
  // longer segments must lie closer to count as collinear.
  const double apart = std::max(std::abs(Cross(first, offset)), std::abs(Cross(second, offset)));
  if (apart > tolerance * tolerance) return kApart;
  const Kind kind = CollinearOverlap(a, b, c, d, tolerance);
  if (kind != kCollinearFromSameStart) firstRatio = secondRatio = 0.0;
  return kind;
}

bool Boundary::IsBetween(const VKMMathPoint2D& point, const VKMMathPoint2D& start,
                         const VKMMathPoint2D& end) {
  // Comparing one coordinate is enough on a common line, provided the ends differ in it; a
  // vertical segment needs y.
  const int axis = start.x == end.x ? 1 : 0;
  const auto [low, high] = std::minmax({start[axis], end[axis]});
  return low <= point[axis] && point[axis] <= high;
}
