#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

#include "VKMCloudHashTab.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Gives points with exactly equal coordinates one number, in constant time each. -0 equals +0, and
/// a point with a NaN equals none. Points are compared as doubles, so that points of a set of
/// doubles that floats would confuse stay apart; floats widen exactly and compare as floats.
class VertexMerger {
public:
  /// The count only saves growing.
  explicit VertexMerger(int expectedPoints = 0);

  /// The number that an equal point was given, or else `number`, which this point now has.
  int Merge(const VKMMathPoint& point, int number);
  int Merge(const VKMMathPointf& point, int number) { return Merge(point.ToDouble(), number); }

  /// Calls `merge(index, pointAt(index))` for the `count` points that `pointAt` reads, in turn.
  /// Once the table outgrows the cache, each point is announced some merges ahead, so that the
  /// waits on the table's memory overlap; the results are those of merging the points in turn.
  template <class PointAt, class MergeOne>
  void MergeEach(std::size_t count, const PointAt& pointAt, const MergeOne& merge);

  /// The position of the point in `cell`, which gains it when it is new. A merger serves one cell.
  int VertexOf(VKMCldUniCell& cell, const VKMMathPoint& point);
  int VertexOf(VKMCldUniCell& cell, const VKMMathPointf& point) {
    return VertexOf(cell, point.ToDouble());
  }

  /// Appends to `target` the `count` triangles whose corners `cornersOf(index)` gives as source
  /// points, numbered below `sourcePoints` and read by `pointOf`. Each corner in turn takes
  /// `VertexOf` of its point, which is asked once for each source point.
  template <class CornersOf, class PointOf>
  void AppendTriangles(VKMCldPolygon& target, std::size_t count, const CornersOf& cornersOf,
                       std::size_t sourcePoints, const PointOf& pointOf);

  /// Appends the valid triangles of `source`, with `VertexOf` for each corner in turn.
  void AppendTriangles(VKMCldPolygon& target, const VKMCldPolygon& source);

private:
  // Merging waits on the memory of the table once it outgrows the cache; announcing a point this
  // many merges ahead lets those waits overlap. It changes no result.
  static constexpr int kLookahead = 16;
  // As far ahead in triangles, of which each brings about half a new point in a closed mesh.
  static constexpr int kTriangleLookahead = 2 * kLookahead;
  // The chain of a point is read from its head this many announcements after the head is fetched.
  static constexpr int kChainDelay = kLookahead / 2;
  // Measured on grids: announcing slows the merge of 30,000 points by about a fifth, breaks even
  // near 60,000, and halves the time at 500,000, where the table no longer fits in the cache.
  static constexpr int kAnticipatedFrom = 1 << 16;

  /// Readies the merging of `point`, which need not come.
  void Anticipate(const VKMMathPoint& point);
  void Anticipate(const VKMMathPointf& point) { Anticipate(point.ToDouble()); }
  /// Whether announcing pays: a table that stays in the cache merges faster without.
  bool Anticipates() const { return _table.MaxKeys() >= kAnticipatedFrom; }

  struct PointCell final : VKMCloudHTabCell {
    PointCell(const VKMMathPoint& position, int given) : point(position), number(given) {}
    unsigned int GetKey() const override { return KeyOf(point); }
    static unsigned int KeyOf(const VKMMathPoint& point);
    bool IsEqual(const VKMCloudHTabCell* other) const override;

    VKMMathPoint point;
    int number;
  };

  std::deque<PointCell> _cells;  // the table points into it
  VKMCloudHashTab _table;
  std::array<unsigned int, kChainDelay> _announced{};  // keys of the latest announcements, a ring
  unsigned int _announcements = 0;
};

template <class PointAt, class MergeOne>
void VertexMerger::MergeEach(std::size_t count, const PointAt& pointAt, const MergeOne& merge) {
  for (std::size_t index = 0; index < count; ++index) {
    if (index + kLookahead < count && Anticipates()) Anticipate(pointAt(index + kLookahead));
    merge(index, pointAt(index));
  }
}

template <class CornersOf, class PointOf>
void VertexMerger::AppendTriangles(VKMCldPolygon& target, std::size_t count,
                                   const CornersOf& cornersOf, std::size_t sourcePoints,
                                   const PointOf& pointOf) {
  // The vertex of each source point, 0 before it is announced or merged and `kAnnounced` between.
  std::vector<int> vertices(sourcePoints);
  constexpr int kAnnounced = -1;
  for (std::size_t index = 0; index < count; ++index) {
    if (index + kTriangleLookahead < count && Anticipates()) {
      for (const int ahead : cornersOf(index + kTriangleLookahead)) {
        if (vertices[ahead] != 0) continue;
        Anticipate(pointOf(ahead));
        vertices[ahead] = kAnnounced;
      }
    }
    TriangleCorners corners = cornersOf(index);
    for (int& corner : corners) {
      int& vertex = vertices[corner];
      if (vertex == 0 || vertex == kAnnounced) vertex = VertexOf(target, pointOf(corner));
      corner = vertex;
    }
    target.AddTriangle(corners);
  }
}

}  // namespace vkm
