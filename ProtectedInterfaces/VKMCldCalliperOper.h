#pragma once

#include <vector>

#include "VKMCldLinearTolZone.h"

/// The positions of two vertices through which two parallel lines can support a polygon.
struct IndexAntipodalPair {
  int first = 0;
  int second = 0;

  bool operator==(const IndexAntipodalPair&) const = default;
};

/// Rotating calipers on a strictly convex, counter-clockwise polygon, such as
/// `VKMCldConvexHull2DOper::GetCounterClockWiseCloud` gives (Preparata and Shamos, 1985).
///
/// Vertex positions count from 0; one out of range raises the index error.
class VKM_EXPORT VKMCldCalliperOper {
public:
  /// Copies the vertices; null stands for none.
  explicit VKMCldCalliperOper(const std::vector<VKMMathPoint2D>* vertices);

  /// The antipodal pairs, in the order of the sweep. There is none for a polygon that runs
  /// clockwise or has no area.
  std::vector<IndexAntipodalPair> GetPairsFromRotatingCalipers() const;

  /// The length of the longest pair, the first on ties, and its place in the list. Without pairs
  /// the answer is 0 and `position` stays as it is.
  double GetMaximumDiameter(std::vector<IndexAntipodalPair> pairs, int* position) const;

  /// The vertices that are antipodal to both ends of the side from `vertex` to the next. One may be
  /// listed several times.
  std::vector<int> GetCommunVertex(int vertex, std::vector<IndexAntipodalPair> pairs) const;

  /// The narrowest strip that holds the polygon. Without pairs it has the width 0.
  VKMCldLinearTolZone GetMinimumWidth(std::vector<IndexAntipodalPair> pairs) const;

  /// Writes four positions: the ends of the longest pair, then those of the longest pair that
  /// shares no vertex with it, or else of the shortest. Fewer than two pairs give 0, 1, 2, 3.
  void Get4PointsFromDiameter(std::vector<IndexAntipodalPair> pairs, int* const positions) const;

  /// Twice the area of the triangle of three vertices, positive when it is counter-clockwise.
  double Area(int i, int j, int k) const;

private:
  int Next(int vertex) const;
  double Length(const IndexAntipodalPair& pair) const;

  std::vector<VKMMathPoint2D> _vertices;
};
