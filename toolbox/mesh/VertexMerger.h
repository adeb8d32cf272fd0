#pragma once

#include <array>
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

  /// Readies the merging of `point`, which is to come about `kLookahead` merges later. Merging
  /// waits on the memory of the table once it outgrows the cache; announcing the points ahead lets
  /// those waits overlap. It changes no result, and the announced points need not all come.
  void Anticipate(const VKMMathPointf& point);
  static constexpr int kLookahead = 16;
  /// As far ahead in triangles, of which each brings about half a new point in a closed mesh.
  static constexpr int kTriangleLookahead = 2 * kLookahead;

  /// Whether announcing pays: a table that stays in the cache merges faster without.
  bool Anticipates() const { return _table.MaxKeys() >= kAnticipatedFrom; }

  /// The position of the point in `cell`, which gains it when it is new. A merger serves one cell.
  int VertexOf(VKMCldUniCell& cell, const VKMMathPointf& point);

  /// Appends the valid triangles of `source`, with `VertexOf` for each corner in turn.
  void AppendTriangles(VKMCldPolygon& target, const VKMCldPolygon& source);

private:
  // The chain of a point is read from its head this many announcements after the head is fetched.
  static constexpr int kChainDelay = kLookahead / 2;
  // Measured on grids: announcing slows the merge of 30,000 points by about a fifth, breaks even
  // near 60,000, and halves the time at 500,000, where the table no longer fits in the cache.
  static constexpr int kAnticipatedFrom = 1 << 16;

  struct PointCell final : VKMCloudHTabCell {
    PointCell(const VKMMathPointf& position, int given) : point(position), number(given) {}
    unsigned int GetKey() const override { return KeyOf(point); }
    static unsigned int KeyOf(const VKMMathPointf& point);
    bool IsEqual(const VKMCloudHTabCell* other) const override;

    VKMMathPointf point;
    int number;
  };

  std::deque<PointCell> _cells;  // the table points into it
  VKMCloudHashTab _table;
  std::array<unsigned int, kChainDelay> _announced{};  // keys of the latest announcements, a ring
  unsigned int _announcements = 0;
};

}  // namespace vkm
