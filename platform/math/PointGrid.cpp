/*
 * Numbers points as they are added and files the finite ones in hash buckets by the cube of space
 * they fall in. A bucket is a linked list threaded through the entries by index, newest first.
 * Both searches go through VisitAround, which offers a superset of the points in reach, possibly
 * with repeats, so the callers measure distances themselves.
 */
#include "platform/math/PointGrid.h"

#include <algorithm>
#include <cmath>

namespace vkm {
namespace {

constexpr int kNone = -1;
constexpr std::size_t kFirstBucketCount = 64;

/// Cells are twice the nominal size, so that a search of that radius reads 8 of them and not 27.
constexpr double kCellWidening = 2.0;

/// Points beyond this cell share it, which keeps differences of cell numbers in range.
constexpr double kLastCell = 0x1p61;

/// Takes in the points whose distance only rounds to the radius.
constexpr double kReachWidening = 1.0 + 1e-12;

}  // namespace

PointGrid::PointGrid(double cellSize)
    : _cellSize(cellSize > 0.0 && std::isfinite(cellSize) ? cellSize : 1.0),
      _buckets(kFirstBucketCount, kNone) {}

int PointGrid::Add(const VKMMathPoint& point) {
  const int index = Size();
  // Growing at half load keeps the chains short: with 64 buckets, the 33rd point brings 256. The
  // bucket of a cell depends on their count, so all stored points are linked afresh, which
  // overwrites their old `next`. The new point is not stored yet and is linked below.
  if (_entries.size() * 2 >= _buckets.size()) {
    _buckets.assign(_buckets.size() * 4, kNone);
    for (int stored = 0; stored < index; ++stored) Link(stored);
  }
  _entries.push_back({point, kNone});
  Link(index);
  return index;
}

template <class Visit>
bool PointGrid::VisitAround(const VKMMathPoint& point, double reach, const Visit& visit) const {
  Cell low;
  Cell high;
  // A double, since the product of three wide spans would overflow an integer.
  double cellCount = 1.0;
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = CellNumber(point[axis] - reach * kReachWidening);
    high[axis] = CellNumber(point[axis] + reach * kReachWidening);
    cellCount *= static_cast<double>(high[axis] - low[axis] + 1);
  }
  if (cellCount > Size()) {
    for (int index = 0; index < Size(); ++index) visit(index);
    return true;
  }
  for (std::int64_t x = low[0]; x <= high[0]; ++x) {
    for (std::int64_t y = low[1]; y <= high[1]; ++y) {
      for (std::int64_t z = low[2]; z <= high[2]; ++z) {
        for (int at = _buckets[BucketOf({x, y, z})]; at != kNone; at = _entries[at].next) {
          visit(at);
        }
      }
    }
  }
  return false;
}

std::optional<int> PointGrid::Nearest(const VKMMathPoint& point, double radius) const {
  if (!point.IsFinite() || !(radius >= 0.0)) return std::nullopt;
  int nearest = kNone;
  double nearestSquare = HUGE_VAL;
  const auto consider = [&](int index) {
    const double square = point.SquareDistanceTo(_entries[index].point);
    // Chains don't run by rising index, so ties are settled here. A square that is NaN or infinite
    // passes neither test, which keeps out points that are not finite.
    if (square < nearestSquare || (square == nearestSquare && index < nearest)) {
      nearest = index;
      nearestSquare = square;
    }
  };
  // A shared bucket may offer a point from a far cell. At reach 1, a hit at distance 5 doesn't
  // rule out one at 3 in a cell not yet read, so the search must go on.
  const auto foundWithin = [&](double reach) {
    return nearest != kNone && std::sqrt(nearestSquare) <= reach;
  };

  // The reach doubles until it holds a point, or more cells than there are points to try.
  for (double reach = std::min(radius, _cellSize);; reach = std::min(radius, 2 * reach)) {
    if (VisitAround(point, reach, consider) || reach == radius || foundWithin(reach)) break;
  }
  return foundWithin(radius) ? std::optional(nearest) : std::nullopt;
}

std::vector<int> PointGrid::Within(const VKMMathPoint& point, double radius) const {
  std::vector<int> found;
  if (!point.IsFinite() || !(radius >= 0.0)) return found;
  VisitAround(point, radius, [&](int index) {
    const VKMMathPoint& stored = _entries[index].point;
    // With an infinite radius the distance test alone would let infinite points in.
    if (stored.IsFinite() && point.DistanceTo(stored) <= radius) found.push_back(index);
  });
  // Two cells may share a bucket, which is then read twice.
  std::ranges::sort(found);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::int64_t PointGrid::CellNumber(double coordinate) const {
  // Rounding down keeps cells equally wide across zero: for cell size 1, -0.5 falls in cell -1 and
  // 0.5 in cell 0.
  const double number = std::floor(coordinate / _cellSize / kCellWidening);
  return static_cast<std::int64_t>(std::clamp(number, -kLastCell, kLastCell));
}

std::size_t PointGrid::BucketOf(const Cell& cell) const {
  constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;
  std::uint64_t hash = 0;
  for (const std::int64_t number : cell) {
    hash = (hash + static_cast<std::uint64_t>(number)) * kGoldenRatio;
    // The mask below keeps the low bits, so the high ones are folded into them.
    hash ^= hash >> 32;
  }
  return hash & (_buckets.size() - 1);
}

void PointGrid::Link(int index) {
  Entry& entry = _entries[index];
  const VKMMathPoint& point = entry.point;
  if (!point.IsFinite()) return;
  int& first = _buckets[BucketOf({CellNumber(point.x), CellNumber(point.y), CellNumber(point.z)})];
  entry.next = first;
  first = index;
}

}  // namespace vkm
