#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathPlane.h"

/// Basic services on arrays of points. `xyz` holds three coordinates for each point.
class VKM_EXPORT VKMCldBscServices {
public:
  /// `vkm::FindPrincipalAxes` (PrincipalAxes.h) on plain arrays: the centroid, the three
  /// root-mean-square spreads, descending, and their axes as right-handed rows, the normal last.
  ///
  /// False for fewer than two points or for one that is not finite. It then writes the point or the
  /// origin, zeros and the world axes.
  static bool MedialAxis(int count, const float* xyz, double center[3], double values[3],
                         double axes[3][3]);
  static bool MedialAxis(int count, const double* xyz, double center[3], double values[3],
                         double axes[3][3]);

  /// The box of the points; empty when there is none.
  static VKMMathBox GetMinMaxCoords(int count, const float* xyz);
  static VKMMathBox GetMinMaxCoords(int count, const double* xyz);

  struct ClosestPoint {
    int position;  ///< in the sorted list, from 0
    double squareDistance;
  };

  /// The point nearest to the one at position `from`, among the others that are not taken; the
  /// first in the list on ties, and none when all are taken.
  ///
  /// `sorted` lists point indices, from 0, by ascending coordinate `axis` (0, 1 or 2). `taken` has
  /// a flag for each position in that list. Arguments that do not fit give none.
  static std::optional<ClosestPoint> FindClosestPoint(const float* xyz, std::span<const int> sorted,
                                                      int axis, int from,
                                                      const std::vector<bool>& taken);
};
