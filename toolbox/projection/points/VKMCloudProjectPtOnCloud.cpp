#include "VKMCloudProjectPtOnCloud.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/MemoryGuard.h"
#include "platform/math/BoxTree.h"
#include "platform/math/VKMMathConstants.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathPlane.h"

namespace {

constexpr double kShortestDirection = 1e-6;
/// The step along the line that ends a cluster, as a share of the diagonal of the tube's points.
constexpr double kClusterGapShare = 0.1;
/// ... and at most this many spacings of the points across the tube.
constexpr double kGapSpacings = 4;
constexpr double kSmallestDoubleArea = 1e-4;
/// A triangle whose corners lie farther apart along the line than this many half-widths of the
/// tube joins two sheets, or a steep one, that its plane does not follow.
constexpr double kMostDepthSpan = 4;
/// A line that meets a triangle's plane more obliquely than this cosine, within 15 degrees of it,
/// turns a small fault of the plane into a long shift along the line.
constexpr double kLeastIncidence = 0.26;

/// A cloud point, seen from the point to project.
struct TubePoint {
  VKMMathPoint position;
  VKMMathVector2D across;
  double depth;  // along the line, signed
  double distanceAlong;
};

/// The points of the nearest cluster by rising distance, and the gap that ends it.
struct Cluster {
  std::vector<TubePoint> points;
  double gap;

  bool IsCloseBehind(const TubePoint& point, const TubePoint& other) const {
    return point.distanceAlong - other.distanceAlong < gap;
  }
};

/// The gap is also kept below a few times the spacing of the points across the tube, as if all lay
/// on one sheet: a far sheet, which widens the box, cannot then merge two near ones.
Cluster NearestCluster(std::vector<TubePoint> tube, double halfWidth) {
  std::ranges::stable_sort(tube, {}, &TubePoint::distanceAlong);
  // The box about the points is measured from the line, so that it turns with the cloud.
  double across = 0;
  double lowest = std::numeric_limits<double>::max();
  double highest = -lowest;
  for (const TubePoint& point : tube) {
    across = std::max(across, point.across.Norm());
    lowest = std::min(lowest, point.depth);
    highest = std::max(highest, point.depth);
  }
  const double diagonal =
      tube.empty() ? 0 : std::sqrt(2 * vkm::Square(2 * across) + vkm::Square(highest - lowest));

  const double spacing = std::sqrt(VKMPI / static_cast<double>(tube.size())) * halfWidth;
  Cluster cluster{{}, std::min(kClusterGapShare * diagonal, kGapSpacings * spacing)};
  for (const TubePoint& point : tube) {
    if (!cluster.points.empty() && !cluster.IsCloseBehind(point, cluster.points.back())) break;
    cluster.points.push_back(point);
  }
  return cluster;
}

/// The two points nearest to the line, within a squared distance; null for those not found.
std::pair<const TubePoint*, const TubePoint*> NearestPair(const Cluster& cluster, double bound) {
  const TubePoint* first = nullptr;
  const TubePoint* second = nullptr;
  const auto boundOf = [bound](const TubePoint* point) {
    return point ? point->across.SquareNorm() : bound;
  };
  for (const TubePoint& point : cluster.points) {
    if (first && !cluster.IsCloseBehind(point, *first)) continue;
    if (point.across.SquareNorm() < boundOf(first)) {
      second = std::exchange(first, &point);
    } else if (point.across.SquareNorm() < boundOf(second)) {
      second = &point;
    }
  }
  return {first, second};
}

bool SurroundsLine(const TubePoint& a, const TubePoint& b, const TubePoint& c) {
  const auto [least, most] = std::minmax(
      {Cross(a.across, b.across), Cross(b.across, c.across), Cross(c.across, a.across)});
  return least >= 0 || most <= 0;
}

/// The point nearest to the line whose triangle with the two others surrounds it, or null.
const TubePoint* ThirdCorner(const Cluster& cluster, const TubePoint& a, const TubePoint& b,
                             double bound) {
  const TubePoint* third = nullptr;
  for (const TubePoint& point : cluster.points) {
    if (&point == &a || &point == &b || point.across.SquareNorm() >= bound) continue;
    if (!cluster.IsCloseBehind(point, a) && !cluster.IsCloseBehind(point, b)) continue;
    if (!SurroundsLine(a, b, point)) continue;
    third = &point;
    bound = point.across.SquareNorm();
  }
  return third;
}

std::optional<VKMMathPointf> FindCrossing(const Cluster& cluster, const VKMMathLine& line,
                                          double halfWidth) {
  const double beyondTube = 2 * vkm::Square(halfWidth);
  const auto [a, b] = NearestPair(cluster, beyondTube);
  const TubePoint* const c = a && b ? ThirdCorner(cluster, *a, *b, beyondTube) : nullptr;
  if (!c || TriangleCross(a->position, b->position, c->position).Norm() < kSmallestDoubleArea) {
    return std::nullopt;
  }
  const auto depth = [&](const TubePoint* point) {
    return Dot(point->position - line.GetOrigin(), line.GetDirection());
  };
  const auto [nearest, farthest] = std::minmax({depth(a), depth(b), depth(c)});
  if (farthest - nearest > kMostDepthSpan * halfWidth) return std::nullopt;
  const VKMMathVector normal = TriangleCross(a->position, b->position, c->position).Normalized();
  if (std::abs(Dot(normal, line.GetDirection())) < kLeastIncidence) return std::nullopt;
  const auto parameter = VKMMathPlane(a->position, b->position, c->position).Intersect(line);
  if (!parameter) return std::nullopt;
  return VKMMathPointf(line.EvalPoint(*parameter));
}

}  // namespace

/// The cloud flattened across the direction, in a tree that serves a round tube of any width.
class VKMCloudProjectPtOnCloud::TubeIndex {
public:
  TubeIndex(const float* cloud, int count, const VKMMathVector& direction)
      : _cloud(cloud), _direction(direction) {
    const bool isVertical =
        std::abs(direction.x) < kShortestDirection && std::abs(direction.y) < kShortestDirection;
    _first = (isVertical ? VKMMathVector(0, direction.z, -direction.y)
                         : VKMMathVector(direction.y, -direction.x, 0))
                 .Normalized();
    _second = Cross(direction, _first);

    std::vector<VKMMathPoint> traces;
    std::vector<vkm::BoxTree::Element> elements;
    for (int index = 0; index < count; ++index) {
      const VKMMathVector position = PointAt(index).AsVector();
      traces.push_back(TraceOf(position));
      elements.push_back({index, {index, index, index}, 1});
      if (position.IsFinite()) _reach = std::max(_reach, position.Norm());
    }
    _tree = vkm::BoxTree(std::move(traces), elements);
  }

  /// In cloud order.
  std::vector<TubePoint> Tube(const VKMMathPoint& origin, double halfWidth) const {
    // The tree rounds otherwise than the test below, so it is asked for a little more.
    const double wider = halfWidth + vkm::kNumericalEpsilon * (_reach + origin.AsVector().Norm());
    const VKMMathVector corner(wider, wider, 0);
    const VKMMathPoint trace = TraceOf(origin.AsVector());

    std::vector<TubePoint> tube;
    for (const int index : _tree.InBox(trace - corner, trace + corner)) {
      const VKMMathVector offset = PointAt(index) - origin;
      const VKMMathPoint across = TraceOf(offset);
      if (vkm::Square(across.x) + vkm::Square(across.y) <= vkm::Square(halfWidth)) {
        const double depth = Dot(offset, _direction);
        tube.push_back({PointAt(index), {across.x, across.y}, depth, std::abs(depth)});
      }
    }
    return tube;
  }

private:
  VKMMathPoint PointAt(int index) const {
    return VKMMathPoint(_cloud + 3 * static_cast<std::size_t>(index));
  }
  VKMMathPoint TraceOf(const VKMMathVector& offset) const {
    return {Dot(offset, _first), Dot(offset, _second), 0};
  }

  const float* _cloud;
  VKMMathVector _direction;
  VKMMathVector _first;
  VKMMathVector _second;
  double _reach = 0.0;
  vkm::BoxTree _tree;
};

VKMCloudProjectPtOnCloud::VKMCloudProjectPtOnCloud(const float* cloud, int count,
                                                   const double* point, const double* direction,
                                                   double distance)
    : _cloud(cloud), _count(count), _halfWidth(distance) {
  SetPointToBeProjected(point);
  if (!cloud || !direction) return;
  _direction = VKMMathVector(direction);
  _isValid = _direction.IsFinite() && _direction.Norm() >= kShortestDirection;
  if (_isValid) _direction.Normalize();
}

void VKMCloudProjectPtOnCloud::SetPointToBeProjected(const double* point) {
  _point.reset();
  if (point && VKMMathPoint(point).IsFinite()) _point.emplace(point);
}

void VKMCloudProjectPtOnCloud::GetProjectionDir(double* direction) const {
  if (direction) _direction.CopyTo(direction);
}

void VKMCloudProjectPtOnCloud::Run() {
  _crossing.reset();
  if (!_isValid || !_point || !(_halfWidth > 0)) return;
  _crossing = vkm::WithMemoryGuard([this] {
    if (!_index) _index = std::make_shared<TubeIndex>(_cloud, _count, _direction);
    const Cluster cluster = NearestCluster(_index->Tube(*_point, _halfWidth), _halfWidth);
    return FindCrossing(cluster, VKMMathLine(*_point, _direction), _halfWidth);
  });
}

int VKMCloudProjectPtOnCloud::GetResult(float* point) const {
  if (point) _crossing.value_or(VKMMathPointf()).CopyTo(point);
  return _crossing ? 1 : 0;
}
