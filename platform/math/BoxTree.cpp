#include "platform/math/BoxTree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/math/LargeArrays.h"
#include "platform/math/internal/BoxHierarchy.h"

namespace vkm {
namespace {

using Node = BoxHierarchy::Node;
constexpr int kWidth = BoxHierarchy::kWidth;

/// Places in the built points, followed by the added ones; a segment has two and a point one.
using Corners = BoxHierarchy::Payload;
constexpr int kNoCorner = -1;

constexpr float kLargestFloat = std::numeric_limits<float>::max();
constexpr float kSmallestFloat = std::numeric_limits<float>::min();

/// Bounds the relative error of a dot product of doubles, with room to spare.
constexpr double kDoubleRounding = 32 * std::numeric_limits<double>::epsilon();

float Narrowed(double value) {
  return static_cast<float>(std::clamp<double>(value, -kLargestFloat, kLargestFloat));
}

/// More than the error of `Narrowed`, and infinite once added to the largest float.
float NarrowingError(float value) {
  return std::abs(value) * (2 * std::numeric_limits<float>::epsilon()) + kSmallestFloat;
}

struct Extent {
  VKMMathPoint low;
  VKMMathPoint high;
};

Extent ExtentOf(const Simplex& simplex) {
  const auto& [a, b, c] = simplex.corners;
  return {ComponentMin(ComponentMin(a, b), c), ComponentMax(ComponentMax(a, b), c)};
}

/// A radius or margin, with 0 for a negative one and for NaN.
double NotNegative(double length) { return length > 0.0 ? length : 0.0; }

/// A place amid the points that a few stray ones do not move: the median of a sample.
VKMMathPoint Middle(std::span<const VKMMathPoint> points) {
  constexpr std::size_t kSampleSize = 31;
  std::vector<VKMMathPoint> sample;
  for (std::size_t at = 0; at < points.size(); at += points.size() / kSampleSize + 1) {
    if (points[at].IsFinite()) sample.push_back(points[at]);
  }
  VKMMathPoint middle;
  if (sample.empty()) return middle;
  const auto median = sample.begin() + sample.size() / 2;
  for (int axis = 0; axis < 3; ++axis) {
    std::ranges::nth_element(sample, median, {}, [axis](const auto& point) { return point[axis]; });
    middle[axis] = (*median)[axis];
  }
  return middle;
}

/// Four floats or integers that the processor works on at once.
constexpr int kLaneCount = 4;
using Lanes = float __attribute__((vector_size(kLaneCount * sizeof(float))));
using IntegerLanes = int __attribute__((vector_size(kLaneCount * sizeof(int))));

Lanes Min(Lanes a, Lanes b) { return a < b ? a : b; }
Lanes Max(Lanes a, Lanes b) { return a > b ? a : b; }

Lanes Load(const float* values) {
  Lanes lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

/// For the children of a node, lower bounds of the squared distances of what they hold. They are
/// normal, positive floats; infinite for a child that holds nothing to find.
using ChildBounds = std::array<Lanes, 2>;
static_assert(kWidth == 2 * kLaneCount);

/// Gives the children of a node by rising bound, without a branch to mispredict. The lowest bits of
/// each bound give way to its slot, which makes the bounds distinct.
class ChildQueue {
public:
  ChildQueue(const ChildBounds& bounds, int count)
      : _keys{Keys(bounds[0], IntegerLanes{0, 1, 2, 3}, count),
              Keys(bounds[1], IntegerLanes{4, 5, 6, 7}, count)} {}

  /// Takes out the nearest child and answers its slot, unless it is beyond `reach`.
  std::optional<int> Pop(float reach) {
    Lanes lowest = Min(_keys[0], _keys[1]);
    lowest = Min(lowest, __builtin_shufflevector(lowest, lowest, 2, 3, 0, 1));
    lowest = Min(lowest, __builtin_shufflevector(lowest, lowest, 1, 0, 3, 2));
    const float key = lowest[0];
    if (key > reach) return std::nullopt;
    _keys = {_keys[0] == lowest ? kGone : _keys[0], _keys[1] == lowest ? kGone : _keys[1]};
    return std::bit_cast<int>(key) & kSlotBits;
  }

private:
  static constexpr int kSlotBits = kWidth - 1;
  static constexpr Lanes kGone = Lanes{} + FloatBox::kInfinity;

  static Lanes Keys(Lanes bounds, IntegerLanes slots, int count) {
    const IntegerLanes keys = (std::bit_cast<IntegerLanes>(bounds) & ~kSlotBits) | slots;
    return (slots < count) & (bounds < kGone) ? std::bit_cast<Lanes>(keys) : kGone;
  }

  ChildBounds _keys;
};

/// The squared distances from one point to the boxes of a node.
class PointGauge {
public:
  /// `point` is a box, since single precision cannot hold the point itself.
  explicit PointGauge(const FloatBox& point) {
    for (int axis = 0; axis < 3; ++axis) {
      _low[axis] = Lanes{} + point.low[axis];
      _high[axis] = Lanes{} + point.high[axis];
    }
  }

  ChildBounds operator()(const Node& node) const {
    return {Bounds(node, 0), Bounds(node, kLaneCount)};
  }

private:
  Lanes Bounds(const Node& node, int firstSlot) const {
    const auto squareGap = [&](int axis) {
      const Lanes before = Load(&node.low[axis][firstSlot]) - _high[axis];
      const Lanes after = _low[axis] - Load(&node.high[axis][firstSlot]);
      const Lanes gap = Max(Max(before, after), Lanes{});
      return gap * gap;
    };
    const Lanes sum = (squareGap(0) + squareGap(1)) + (squareGap(2) + kSmallestFloat);
    return Min(sum, Lanes{} + kLargestFloat);
  }

  std::array<Lanes, 3> _low;
  std::array<Lanes, 3> _high;
};

/// Tells how far from its origin a line first enters a box grown by a margin.
class LineGauge {
public:
  LineGauge(const LineProbe& line, double margin) : _origin(line.Origin()), _margin(margin) {
    for (int axis = 0; axis < 3; ++axis) {
      const double step = line.Direction()[axis];
      _inverse[axis] = std::abs(step) > 1 / VKMMathInfinite ? 1 / step : VKMMathInfinite;
    }
  }

  std::optional<double> DistanceTo(const Extent& box) const {
    double entry = -BoxTree::kNoLimit;
    double exit = BoxTree::kNoLimit;
    for (int axis = 0; axis < 3; ++axis) {
      const double atLow = (box.low[axis] - _origin[axis] - _margin) * _inverse[axis];
      const double atHigh = (box.high[axis] - _origin[axis] + _margin) * _inverse[axis];
      entry = std::max(entry, std::min(atLow, atHigh));
      exit = std::min(exit, std::max(atLow, atHigh));
    }
    if (entry > exit) return std::nullopt;
    return std::max({entry, -exit, 0.0});
  }

private:
  VKMMathPoint _origin;
  std::array<double, 3> _inverse;
  double _margin;
};

/// The space between two parallel planes that hold a simplex and a margin around it.
class Slab {
public:
  Slab(const VKMMathVector& normal, const Simplex& simplex, double margin)
      : _normal(normal.Normalized()) {
    const auto& [a, b, c] = simplex.corners;
    const auto height = [this](const VKMMathPoint& point) {
      return Dot(point.AsVector(), _normal);
    };
    const auto [lowest, highest] = std::minmax({height(a), height(b), height(c)});
    _low = lowest - margin;
    _high = highest + margin;
  }

  bool Meets(const Extent& box) const {
    double low = 0.0;
    double high = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
      const double factor = _normal[axis];
      low += factor * (factor > 0.0 ? box.low[axis] : box.high[axis]);
      high += factor * (factor > 0.0 ? box.high[axis] : box.low[axis]);
    }
    return !(low > _high || high < _low);  // so that the NaN of an infinite box meets
  }

private:
  VKMMathVector _normal;
  double _low = 0.0;
  double _high = 0.0;
};

/// The directions of which one separates the simplex from any box that it does not meet
/// (Akenine-Moeller, 2001).
std::vector<VKMMathVector> SeparatingDirections(const Simplex& simplex) {
  const auto& [a, b, c] = simplex.corners;
  std::vector directions{VKMMathVector::Axis(0), VKMMathVector::Axis(1), VKMMathVector::Axis(2),
                         TriangleCross(a, b, c)};
  for (const VKMMathVector& edge : {b - a, c - b, a - c}) {
    for (int axis = 0; axis < 3; ++axis) {
      directions.push_back(Cross(edge, VKMMathVector::Axis(axis)));
    }
  }
  std::erase_if(directions, [](const VKMMathVector& direction) { return direction.IsZero(); });
  return directions;
}

/// The best element so far of a search for the nearest.
class Best {
public:
  explicit Best(double maxDistance) {
    Narrow(std::min(maxDistance * maxDistance, std::numeric_limits<double>::max()));
  }

  /// A box whose squared distance, in single precision, is above this holds nothing better.
  float Reach() const { return _reach; }
  bool Exists() const { return _corners != nullptr; }
  int Number() const { return _number; }
  const Corners& GetCorners() const { return *_corners; }

  void Offer(double squareDistance, int number, const Corners& corners) {
    if (!(squareDistance <= _squareLimit)) return;
    if (squareDistance == _squareLimit && _number < number) return;
    _number = number;
    _corners = &corners;
    Narrow(squareDistance);
  }

private:
  void Narrow(double squareLimit) {
    constexpr double kWidening = 1.0 + 32.0 * std::numeric_limits<float>::epsilon();
    _squareLimit = squareLimit;
    _reach = Narrowed(squareLimit * kWidening + 2 * kSmallestFloat);
  }

  int _number = std::numeric_limits<int>::max();
  const Corners* _corners = nullptr;
  double _squareLimit = 0.0;
  float _reach = 0.0f;
};

}  // namespace

/// The coordinates of the elements, and the searches through the hierarchy of their boxes. Those
/// are in single precision, rounded outwards and relative to a place amid the elements, so that
/// they stay tight far from the world's origin.
class BoxTree::Impl {
public:
  Impl() = default;

  Impl(std::vector<VKMMathPoint> points, std::span<const Element> elements)
      : _builtPoints(std::move(points)), _origin(Middle(_builtPoints)) {
    std::size_t numberCount = 0;
    for (const Element& element : elements) {
      if (element.number >= 0) numberCount = std::max(numberCount, element.number + std::size_t{1});
    }
    std::vector<bool> isTaken(numberCount);
    std::vector<BoxHierarchy::Child> leaves;
    ReserveLarge(leaves, elements.size());
    for (const Element& element : elements) {
      if (!CanBuildWith(element) || isTaken[element.number]) continue;
      isTaken[element.number] = true;
      const auto& [a, b, c] = element.corners;
      leaves.push_back(NewLeaf(element.number, FirstCorners(element.cornerCount, a, b, c)));
    }
    _size = static_cast<int>(leaves.size());
    _hierarchy = BoxHierarchy(leaves, numberCount);
  }

  int Size() const { return _size; }
  bool Contains(int number) const { return _hierarchy.Contains(number); }

  std::size_t MemoryUse() const {
    return (_builtPoints.capacity() + _addedPoints.capacity()) * sizeof(VKMMathPoint) +
           _freeTriples.capacity() * sizeof(int) + _hierarchy.MemoryUse();
  }

  bool Add(int number, const Simplex& simplex) {
    Remove(number);
    if (number < 0 || !simplex.IsFinite()) return false;
    if (_size == 0) _origin = simplex.corners[0];
    const int triple = NewTriple();
    std::ranges::copy(simplex.corners, _addedPoints.begin() + triple);
    const int first = BuiltCount() + triple;
    _hierarchy.Insert(
        NewLeaf(number, FirstCorners(simplex.cornerCount, first, first + 1, first + 2)));
    ++_size;
    return true;
  }

  bool Remove(int number) {
    if (!Contains(number)) return false;
    const int triple = _hierarchy.Remove(number)[0] - BuiltCount();
    if (triple >= 0) _freeTriples.push_back(triple);
    --_size;
    return true;
  }

  void InsertNumbers(int first, int count) {
    if (first >= 0 && count > 0) _hierarchy.InsertNumbers(first, count);
  }

  Simplex SimplexOf(const Corners& corners) const {
    const auto& [a, b, c] = corners;
    if (c != kNoCorner) return {Point(a), Point(b), Point(c)};
    return b != kNoCorner ? Simplex(Point(a), Point(b)) : Simplex(Point(a));
  }

  FloatBox ToLocal(const Extent& extent) const {
    FloatBox box;
    for (int axis = 0; axis < 3; ++axis) {
      const float low = Narrowed(extent.low[axis] - _origin[axis]);
      const float high = Narrowed(extent.high[axis] - _origin[axis]);
      box.low[axis] = low - NarrowingError(low);
      box.high[axis] = high + NarrowingError(high);
    }
    return box;
  }

  Extent ChildExtent(const Node& node, int slot) const {
    const FloatBox box = node.Box(slot);
    return {_origin + VKMMathVector(box.low), _origin + VKMMathVector(box.high)};
  }

  LineGauge GaugeOf(const LineProbe& line, double radius) const {
    return {line, radius + 2 * line.Slack(_magnitude)};
  }

  /// The rounding of a height of the simplex, or of an element, along a unit direction.
  double HeightRounding(const Simplex& simplex) const {
    return kDoubleRounding * (_magnitude + simplex.Magnitude());
  }

  const Node& Root() const { return _hierarchy.Root(); }

  /// Calls `visit(number, corners)` for the elements under `node`, nearest box first, while a box
  /// may still hold a better one.
  template <class Gauge, class Visit>
  void VisitNearestFirst(const Node& node, const Gauge& gauge, const Best& best,
                         const Visit& visit) const {
    const ChildBounds bounds = gauge(node);
    ChildQueue queue(bounds, node.count);
    // Before its first hit, a search along a line visits all the children that it fetches.
    constexpr bool kFetchesWhole = !std::is_same_v<Gauge, PointGauge>;
    for (int slot = 0; slot < node.count; ++slot) {
      if (bounds[slot / kLaneCount][slot % kLaneCount] <= best.Reach()) {
        Prefetch<kFetchesWhole>(node, slot);
      }
    }
    while (const std::optional<int> slot = queue.Pop(best.Reach())) {
      const int child = node.children[*slot];
      if (BoxHierarchy::IsLeaf(child)) {
        visit(BoxHierarchy::NumberOf(child), node.payloads[*slot]);
      } else {
        VisitNearestFirst(_hierarchy.At(child), gauge, best, visit);
      }
    }
  }

  /// Calls `visit(number, simplex)` for the elements under `node` whose boxes pass the test.
  template <class Test, class Visit>
  void VisitPassing(const Node& node, const Test& test, const Visit& visit) const {
    for (int slot = 0; slot < node.count; ++slot) {
      if (!test(ChildExtent(node, slot))) continue;
      const int child = node.children[slot];
      if (!BoxHierarchy::IsLeaf(child)) {
        VisitPassing(_hierarchy.At(child), test, visit);
      } else if (const Simplex simplex = SimplexOf(node.payloads[slot]); test(ExtentOf(simplex))) {
        visit(BoxHierarchy::NumberOf(child), simplex);
      }
    }
  }

  /// The elements whose boxes pass the test, in increasing order.
  template <class Test>
  std::vector<int> Collect(const Test& test) const {
    std::vector<int> numbers;
    VisitPassing(Root(), test, [&](int number, const Simplex&) { numbers.push_back(number); });
    std::ranges::sort(numbers);
    return numbers;
  }

private:
  static Corners FirstCorners(int count, int a, int b, int c) {
    return {a, count > 1 ? b : kNoCorner, count > 2 ? c : kNoCorner};
  }

  BoxHierarchy::Child NewLeaf(int number, const Corners& corners) {
    const Simplex simplex = SimplexOf(corners);
    _magnitude = std::max(_magnitude, simplex.Magnitude());
    return {BoxHierarchy::LeafOf(number), ToLocal(ExtentOf(simplex)), corners};
  }

  int BuiltCount() const { return static_cast<int>(_builtPoints.size()); }

  const VKMMathPoint& Point(int place) const {
    return place < BuiltCount() ? _builtPoints[place] : _addedPoints[place - BuiltCount()];
  }

  /// A large tree waits for memory more than it computes, so the children that a search may need
  /// are fetched all at once: whole for a search along a line, which visits all that it fetches
  /// until its first hit, and otherwise only what tells which of their own children to visit, for
  /// fetching the rest costs more instructions than it saves.
  template <bool kWhole>
  [[gnu::always_inline]] void Prefetch(const Node& node, int slot) const {
    const int child = node.children[slot];
    if (BoxHierarchy::IsLeaf(child)) {
      for (const int place : node.payloads[slot]) {
        if (place != kNoCorner) __builtin_prefetch(&Point(place));
      }
      return;
    }
    // The same number of lines each time, for a loop that the processor predicts.
    constexpr std::size_t kCacheLine = 64;
    constexpr std::size_t kFirstBytes = offsetof(Node, count) + sizeof(Node::count);
    static_assert(std::max({offsetof(Node, low), offsetof(Node, high), offsetof(Node, children)}) <
                      kFirstBytes &&
                  offsetof(Node, payloads) >= kFirstBytes);
    const auto* const bytes = reinterpret_cast<const char*>(&_hierarchy.At(child));
    for (std::size_t at = 0; at < (kWhole ? sizeof(Node) : kFirstBytes); at += kCacheLine) {
      __builtin_prefetch(bytes + at);
    }
    if (!kWhole) __builtin_prefetch(bytes + kFirstBytes - 1);
  }

  bool CanBuildWith(const Element& element) const {
    if (element.number < 0 || element.cornerCount < 1 || element.cornerCount > 3) return false;
    return std::all_of(element.corners.begin(), element.corners.begin() + element.cornerCount,
                       [this](int place) {
                         return place >= 0 && place < BuiltCount() && Point(place).IsFinite();
                       });
  }

  /// The first of three places in the added points.
  int NewTriple() {
    if (_freeTriples.empty()) {
      _addedPoints.resize(_addedPoints.size() + 3);
      return static_cast<int>(_addedPoints.size()) - 3;
    }
    const int first = _freeTriples.back();
    _freeTriples.pop_back();
    return first;
  }

  std::vector<VKMMathPoint> _builtPoints;
  std::vector<VKMMathPoint> _addedPoints;
  std::vector<int> _freeTriples;
  BoxHierarchy _hierarchy;
  VKMMathPoint _origin;
  double _magnitude = 0.0;  ///< No coordinate is larger.
  int _size = 0;
};

BoxTree::BoxTree() : _impl(std::make_unique<Impl>()) {}
BoxTree::BoxTree(std::vector<VKMMathPoint> points, std::span<const Element> elements)
    : _impl(std::make_unique<Impl>(std::move(points), elements)) {}
BoxTree::BoxTree(BoxTree&&) noexcept = default;
BoxTree& BoxTree::operator=(BoxTree&&) noexcept = default;
BoxTree::~BoxTree() = default;

int BoxTree::Size() const { return _impl->Size(); }
bool BoxTree::Contains(int number) const { return _impl->Contains(number); }
std::size_t BoxTree::MemoryUse() const { return _impl->MemoryUse(); }
bool BoxTree::Add(int number, const Simplex& simplex) { return _impl->Add(number, simplex); }
bool BoxTree::Remove(int number) { return _impl->Remove(number); }
void BoxTree::InsertNumbers(int first, int count) { _impl->InsertNumbers(first, count); }

std::optional<ElementHit> BoxTree::Nearest(const VKMMathPoint& point, double maxDistance,
                                           ElementFilter filter) const {
  if (!point.IsFinite() || !(maxDistance >= 0.0)) return std::nullopt;
  Best best(maxDistance);
  const PointGauge gauge(_impl->ToLocal({point, point}));
  _impl->VisitNearestFirst(_impl->Root(), gauge, best, [&](int number, const Corners& corners) {
    if (!filter.Takes(number)) return;
    best.Offer(SquareDistance(_impl->SimplexOf(corners), point), number, corners);
  });
  if (!best.Exists()) return std::nullopt;
  return ElementHit{NearestPoint(_impl->SimplexOf(best.GetCorners()), point), best.Number()};
}

std::optional<ElementHit> BoxTree::NearestOnLine(const LineProbe& line, double radius,
                                                 ElementFilter filter) const {
  if (!line.IsValid()) return std::nullopt;
  radius = NotNegative(radius);
  const LineGauge lineGauge = _impl->GaugeOf(line, radius);
  const auto gauge = [&](const Node& node) {
    std::array<float, kWidth> bounds{};
    for (int slot = 0; slot < node.count; ++slot) {
      const auto distance = lineGauge.DistanceTo(_impl->ChildExtent(node, slot));
      bounds[slot] =
          distance ? Narrowed(*distance * *distance + kSmallestFloat) : FloatBox::kInfinity;
    }
    return std::bit_cast<ChildBounds>(bounds);
  };
  const auto hitOn = [&](const Corners& corners) {
    const Simplex simplex = _impl->SimplexOf(corners);
    return line.Hit(simplex, simplex.cornerCount == 3 ? 0.0 : radius);
  };
  Best best(kNoLimit);
  _impl->VisitNearestFirst(_impl->Root(), gauge, best, [&](int number, const Corners& corners) {
    if (!filter.Takes(number)) return;
    if (const auto hit = hitOn(corners)) best.Offer(hit->squareDistance, number, corners);
  });
  if (!best.Exists()) return std::nullopt;
  return ElementHit{*hitOn(best.GetCorners()), best.Number()};
}

std::vector<int> BoxTree::InBox(const VKMMathPoint& low, const VKMMathPoint& high) const {
  const auto isOrdered = [](const VKMMathPoint& a, const VKMMathPoint& b) {
    return a.x <= b.x && a.y <= b.y && a.z <= b.z;
  };
  if (!isOrdered(low, high)) return {};
  return _impl->Collect(
      [&](const Extent& box) { return isOrdered(low, box.high) && isOrdered(box.low, high); });
}

std::vector<int> BoxTree::NearPlane(const VKMMathPoint& origin, const VKMMathVector& normal,
                                    double margin) const {
  if (!origin.IsFinite() || !normal.IsFinite() || normal.IsZero()) return {};
  const Simplex anchor(origin);
  const Slab slab(normal, anchor, NotNegative(margin) + _impl->HeightRounding(anchor));
  return _impl->Collect([&](const Extent& box) { return slab.Meets(box); });
}

std::vector<int> BoxTree::NearSimplex(const Simplex& simplex, double margin) const {
  if (!simplex.IsFinite()) return {};
  const double reach = NotNegative(margin) + _impl->HeightRounding(simplex);
  std::vector<Slab> slabs;
  for (const VKMMathVector& direction : SeparatingDirections(simplex)) {
    slabs.emplace_back(direction, simplex, reach);
  }
  return _impl->Collect([&](const Extent& box) {
    return std::ranges::all_of(slabs, [&](const Slab& slab) { return slab.Meets(box); });
  });
}

}  // namespace vkm
