#pragma once

#include <array>
#include <vector>

#include "platform/base/VKMExport.h"

/// The Delaunay triangulation of points in the plane, with exact predicates.
///
/// Indices count from 0 and refer to the points given. Of equal points the first stands for all.
class VKM_EXPORT VKMM2DDelaunayMesher {
public:
  /// What `GetTriangles` multiplies each index by.
  static constexpr int kIndexFactor = 3;

  /// Copies `count` pairs of coordinates; null stands for none. Free the mesher with `delete`.
  static VKMM2DDelaunayMesher* CreateOperator(int count, const double* xy);

  /// 0 when done. Fails without three points off one line, or with one that is not finite.
  int Run();

  /// Three entries for each counter-clockwise triangle, each `kIndexFactor` times an index.
  const std::vector<int>& GetTriangles() const { return _triangles; }

  /// The plain indices of the points on the convex hull, each once: from the lowest index, and on
  /// towards the lower-numbered of its two neighbours.
  const std::vector<int>& GetBoundary() const { return _boundary; }

private:
  VKMM2DDelaunayMesher() = default;

  std::vector<std::array<double, 2>> _points;
  std::vector<int> _triangles;
  std::vector<int> _boundary;
};
