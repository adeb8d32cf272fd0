#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Sparse hash grid of points, numbered from 0 as they are added.
///
/// Only cells that hold a point take memory, so a cell may be tiny against the extent of the
/// points. Searches are right for any radius, and fastest for one of about the cell size.
class VKM_EXPORT PointGrid {
public:
  /// A cell size that is not positive and finite stands for 1.
  explicit PointGrid(double cellSize);

  int Size() const { return static_cast<int>(_entries.size()); }
  const VKMMathPoint& Point(int index) const { return _entries[index].point; }

  /// Answers the index of the point. One that is not finite takes an index but is never found.
  int Add(const VKMMathPoint& point);

  /// The index of the nearest point at most `radius` away, the lowest on ties.
  std::optional<int> Nearest(const VKMMathPoint& point, double radius) const;

  /// The indices of all points at most `radius` away, rising.
  std::vector<int> Within(const VKMMathPoint& point, double radius) const;

private:
  using Cell = std::array<std::int64_t, 3>;

  struct Entry {
    VKMMathPoint point;
    int next;  ///< The next entry of the same bucket, or -1.
  };

  /// Calls `visit(index)` at least once for each point within `reach`, and for some others. Answers
  /// true when it went through all points, for there being more cells than points to try.
  template <class Visit>
  bool VisitAround(const VKMMathPoint& point, double reach, const Visit& visit) const;
  std::int64_t CellNumber(double coordinate) const;
  std::size_t BucketOf(const Cell& cell) const;
  void Link(int index);

  double _cellSize;
  std::vector<Entry> _entries;
  std::vector<int> _buckets;  ///< The first entry of each; their count is a power of two.
};

}  // namespace vkm
