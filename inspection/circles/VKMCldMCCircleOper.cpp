#include "VKMCldMCCircleOper.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

#include "VKMCldCalliperOper.h"
#include "VKMCldConvexHull2DOper.h"
#include "inspection/circles/PlaneCircle.h"

namespace {

using vkm::PlaneCircle;
using Points = std::vector<VKMMathPoint2D>;

/// How far a point may lie outside the circle on the hull's diameter, as a share of its radius.
constexpr double kDiametralMargin = 1e-9;
/// Pi to twelve decimals, so that an exact right angle counts as obtuse.
constexpr double kShortPi = 3.141592653589;

/// A convex polygon whose vertices go one by one, always the one that lies on the largest circle
/// with its two neighbours. An obtuse such vertex cannot carry the smallest enclosing circle.
class EliminationRing {
public:
  explicit EliminationRing(Points hull)
      : _points(std::move(hull)), _vertices(_points.size()), _liveCount(_points.size()) {
    const int count = static_cast<int>(_points.size());
    _queue.reserve(3 * _points.size());
    for (int i = 0; i < count; ++i) {
      _vertices[i].previous = (i + count - 1) % count;
      _vertices[i].next = (i + 1) % count;
      Measure(i);
      _queue.push_back(EntryOf(i));
    }
    std::ranges::make_heap(_queue, std::greater<>());
  }

  std::optional<PlaneCircle> SmallestCircle() {
    while (_liveCount > 3 && IsObtuse(Widest())) Remove(Widest());
    const int last = Widest();
    const Vertex& vertex = _vertices[last];
    return PlaneCircle::Through(_points[vertex.previous], _points[last], _points[vertex.next]);
  }

private:
  struct Vertex {
    int previous;
    int next;
    double radius;
    double angle;
    int generation = 0;  // of its one current entry in the queue
    bool isRemoved = false;
  };

  /// Largest radius first, then largest angle, then lowest position. The generation tells the
  /// current entry of a vertex from those left behind when it was measured again.
  using Entry = std::tuple<double, double, int, int>;
  Entry EntryOf(int i) const {
    return {-_vertices[i].radius, -_vertices[i].angle, i, _vertices[i].generation};
  }

  /// The queue is a heap that keeps stale entries until they come to the top: a vertex is
  /// measured again at every removal beside it, and a heap is far leaner than a tree for that.
  int Widest() {
    while (true) {
      const auto [negativeRadius, negativeAngle, i, generation] = _queue.front();
      const Vertex& vertex = _vertices[i];
      if (!vertex.isRemoved && vertex.generation == generation) return i;
      std::ranges::pop_heap(_queue, std::greater<>());
      _queue.pop_back();
    }
  }
  bool IsObtuse(int i) const { return _vertices[i].angle * 180 / kShortPi > 90; }

  void Measure(int i) {
    Vertex& vertex = _vertices[i];
    const VKMMathPoint2D& before = _points[vertex.previous];
    const VKMMathPoint2D& after = _points[vertex.next];
    vertex.radius = vkm::Circumradius(before, _points[i], after);
    // From the directions: side lengths lose the angle next to a nearly repeated point.
    vertex.angle = (before - _points[i]).GetAngleTo(after - _points[i]);
  }

  void Enter(int i) {
    ++_vertices[i].generation;
    Measure(i);
    _queue.push_back(EntryOf(i));
    std::ranges::push_heap(_queue, std::greater<>());
  }

  void Remove(int i) {
    const int previous = _vertices[i].previous;
    const int next = _vertices[i].next;
    _vertices[i].isRemoved = true;
    --_liveCount;
    _vertices[previous].next = next;
    _vertices[next].previous = previous;
    Enter(previous);
    Enter(next);
  }

  Points _points;
  std::vector<Vertex> _vertices;
  std::size_t _liveCount;
  std::vector<Entry> _queue;
};

/// The ends of the longest chord of a counter-clockwise hull of two vertices or more.
IndexAntipodalPair Diameter(const Points& hull) {
  const VKMCldCalliperOper calipers(&hull);
  const std::vector<IndexAntipodalPair> pairs = calipers.GetPairsFromRotatingCalipers();
  if (pairs.empty()) return {0, 1};
  int longest = 0;
  calipers.GetMaximumDiameter(pairs, &longest);
  return pairs[longest];
}

/// Writes the smallest circle round the points into `record`, placed in space by `inSpace`.
template <class Placement>
void Circumscribe(Points points, Placement inSpace, VKMCldStructCircles& record) {
  VKMCldConvexHull2DOper hull(std::move(points));
  hull.ComputeConvexHull2D();
  const Points corners = hull.GetCounterClockWiseCloud();
  if (corners.size() < 2) return;

  const auto [first, second] = Diameter(corners);
  const PlaneCircle diametral = PlaneCircle::OnDiameter(corners[first], corners[second]);
  if (diametral.radius == 0 || diametral.radius > VKMMathInfinite) return;

  const auto isHeld = [&](const VKMMathPoint2D& corner) {
    return corner.DistanceTo(diametral.centre) < diametral.radius * (1 + kDiametralMargin);
  };
  if (corners.size() == 2 || std::ranges::all_of(corners, isHeld)) {
    record.SetCircle(inSpace(diametral));
    record.SetIndices(first, second, second);
  } else if (const auto circle = EliminationRing(hull.GetOrderedCloud()).SmallestCircle()) {
    record.SetCircle(inSpace(*circle));
  }
}

}  // namespace

VKMCldMCCircleOper::VKMCldMCCircleOper(const std::vector<VKMMathPoint2D>* points) {
  if (points) _planePoints = *points;
  _planePointCount = static_cast<int>(_planePoints.size());
}

VKMCldMCCircleOper::VKMCldMCCircleOper(const std::vector<VKMMathPoint>* points) {
  if (points) _spacePoints = *points;
}

void VKMCldMCCircleOper::InitMCCircle() {
  _spacePoints.empty() ? ComputeMCCircle2D() : ComputeMCCircle3D();
}

void VKMCldMCCircleOper::ComputeMCCircle2D() {
  const auto inSpace = [](const PlaneCircle& circle) { return circle.InSpace(); };
  Circumscribe(_planePoints, inSpace, _circle);
}

void VKMCldMCCircleOper::ComputeMCCircle3D() {
  VKMCldPlanMedian plane(&_spacePoints);
  plane.InitPlanMedian();
  const auto inSpace = [&](const PlaneCircle& circle) { return circle.InSpace(plane); };
  Circumscribe(plane.projection(), inSpace, _circle);
}

void VKMCldMCCircleOper::GetCenterMICircle(double* const centre) const {
  if (centre) _circle.GetCenter().CopyTo(centre);
}
