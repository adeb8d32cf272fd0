#pragma once

#include <deque>

#include "VKMCloudHashTab.h"
#include "platform/math/VKMMathPoint.h"

class VKMCldPolygon;
class VKMCldUniCell;

namespace vkm {

/// Gives float points with exactly equal coordinates one number, in constant time each. -0 equals
/// +0, and a point with a NaN equals none.
class VertexMerger {
public:
  /// The count only saves growing.
  explicit VertexMerger(int expectedPoints = 0);

  /// The number that an equal point was given, or else `number`, which this point now has.
  int Merge(const VKMMathPointf& point, int number);

  /// The position of the point in `cell`, which gains it when it is new. A merger serves one cell.
  int VertexOf(VKMCldUniCell& cell, const VKMMathPointf& point);

  /// Appends the valid triangles of `source`, with `VertexOf` for each corner in turn.
  void AppendTriangles(VKMCldPolygon& target, const VKMCldPolygon& source);

private:
  struct PointCell final : VKMCloudHTabCell {
    PointCell(const VKMMathPointf& position, int given) : point(position), number(given) {}
    unsigned int GetKey() const override;
    bool IsEqual(const VKMCloudHTabCell* other) const override;

    VKMMathPointf point;
    int number;
  };

  std::deque<PointCell> _cells;  // the table points into it
  VKMCloudHashTab _table;
};

}  // namespace vkm
