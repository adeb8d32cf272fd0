#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Finds the nearest ones among a fixed list of points, with a k-d tree.
///
/// Answers come by rising distance, and equally distant points by rising index. Points that are not
/// finite are never found, and a query that is not finite finds nothing. Queries change nothing.
class VKM_EXPORT NearestPoints {
public:
  struct Neighbour {
    int index;  ///< In the list given, from 0.
    double distance;
  };

  explicit NearestPoints(std::span<const VKMMathPoint> points);
  /// Three coordinates for each point.
  explicit NearestPoints(std::span<const double> xyz);
  explicit NearestPoints(std::span<const float> xyz);
  /// A search that was moved from can only be assigned to or destroyed.
  NearestPoints(NearestPoints&&) noexcept;
  NearestPoints& operator=(NearestPoints&&) noexcept;
  ~NearestPoints();

  /// The `count` nearest points, or all of them when there are fewer.
  std::vector<Neighbour> Nearest(const VKMMathPoint& point, int count) const;

  /// The points at most `radius` away.
  std::vector<Neighbour> Within(const VKMMathPoint& point, double radius) const;

private:
  class Tree;
  std::unique_ptr<Tree> _tree;
};

}  // namespace vkm
