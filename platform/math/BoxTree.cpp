#include "platform/math/BoxTree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/math/internal/BoxHierarchy.h"

namespace vkm {
namespace {

using Node = BoxHierarchy::Node;
constexpr int kWidth = BoxHierarchy::kWidth;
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

/// For each child of a node, a lower bound of the squared distance of what it holds.
using ChildBounds = std::array<float, kWidth>;

/// The squared distances from one point to the boxes of a node, four boxes at a time.
class PointGauge {
public:
  /// `point` is a box, since single precision cannot hold the point itself.
  explicit PointGauge(const FloatBox& point) : _point(point) {}

  ChildBounds operator()(const Node& node) const {
    ChildBounds bounds;
    for (int slot = 0; slot < kWidth; slot += kLaneCount) {
      Lanes sum{};
      for (int axis = 0; axis < 3; ++axis) {
        const Lanes before = Load(&node.low[axis][slot]) - _point.high[axis];
        const Lanes after = _point.low[axis] - Load(&node.high[axis][slot]);
        const Lanes gap = Max(Max(before, after), Lanes{});
        sum += gap * gap;
      }
      sum = sum < kLargestFloat ? sum : Lanes{} + kLargestFloat;
      std::memcpy(&bounds[slot], &sum, sizeof sum);
    }
    return bounds;
  }

private:
  static constexpr int kLaneCount = 4;
  using Lanes = float __attribute__((vector_size(kLaneCount * sizeof(float))));

  static Lanes Load(const float* values) {
    Lanes lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
  }
  static Lanes Max(Lanes a, Lanes b) { return a > b ? a : b; }

  FloatBox _point;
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

/// The best hit so far of a search for the nearest.
class NearestHit {
public:
  explicit NearestHit(double maxDistance) {
    Narrow(std::min(maxDistance * maxDistance, std::numeric_limits<double>::max()));
  }

  /// A box whose squared distance, in single precision, is above this holds nothing better.
  float Reach() const { return _reach; }
  const std::optional<ElementHit>& Hit() const { return _hit; }

  void Offer(const SimplexPoint& candidate, int number) {
    if (!(candidate.squareDistance <= _squareLimit)) return;
    if (_hit && candidate.squareDistance == _squareLimit && _hit->number < number) return;
    _hit = ElementHit{candidate, number};
    Narrow(candidate.squareDistance);
  }

private:
  void Narrow(double squareLimit) {
    constexpr double kWidening = 1.0 + 16.0 * std::numeric_limits<float>::epsilon();
    _squareLimit = squareLimit;
    _reach = Narrowed(squareLimit * kWidening + kSmallestFloat);
  }

  std::optional<ElementHit> _hit;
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
    ReserveWithSpare(_corners, numberCount);
    _corners.resize(numberCount, kUnused);
    std::vector<FloatBox> boxes(numberCount);
    std::vector<int> numbers;
    numbers.reserve(elements.size());
    for (const Element& element : elements) {
      if (!CanBuildWith(element)) continue;
      Corners& corners = _corners[element.number];
      std::copy_n(element.corners.begin(), element.cornerCount, corners.begin());
      const Simplex simplex = SimplexOf(element.number);
      boxes[element.number] = ToLocal(ExtentOf(simplex));
      _magnitude = std::max(_magnitude, simplex.Magnitude());
      numbers.push_back(element.number);
    }
    _size = static_cast<int>(numbers.size());
    _hierarchy = BoxHierarchy(boxes, numbers);
  }

  int Size() const { return _size; }
  bool Contains(int number) const { return _hierarchy.Contains(number); }

  std::size_t MemoryUse() const {
    return (_builtPoints.capacity() + _addedPoints.capacity()) * sizeof(VKMMathPoint) +
           _corners.capacity() * sizeof(Corners) + _freeTriples.capacity() * sizeof(int) +
           _hierarchy.MemoryUse();
  }

  bool Add(int number, const Simplex& simplex) {
    Remove(number);
    if (number < 0 || !simplex.IsFinite()) return false;
    if (_size == 0) _origin = simplex.corners[0];
    const auto needed = static_cast<std::size_t>(number) + 1;
    if (_corners.size() < needed) _corners.resize(needed, kUnused);
    const int first = NewTriple();
    for (int corner = 0; corner < simplex.cornerCount; ++corner) {
      _addedPoints[first + corner] = simplex.corners[corner];
      _corners[number][corner] = BuiltCount() + first + corner;
    }
    _magnitude = std::max(_magnitude, simplex.Magnitude());
    _hierarchy.Insert(number, ToLocal(ExtentOf(simplex)));
    ++_size;
    return true;
  }

  bool Remove(int number) {
    if (!Contains(number)) return false;
    const int first = std::exchange(_corners[number], kUnused)[0] - BuiltCount();
    if (first >= 0) _freeTriples.push_back(first);
    _hierarchy.Remove(number);
    --_size;
    return true;
  }

  void InsertNumbers(int first, int count) {
    if (first < 0 || count <= 0 || first >= std::ssize(_corners)) return;
    _corners.insert(_corners.begin() + first, count, kUnused);
    _hierarchy.InsertNumbers(first, count);
  }

  Simplex SimplexOf(int number) const {
    const auto& [a, b, c] = _corners[number];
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

  /// Visits the elements under `node`, nearest box first, while a box may still beat `nearest`.
  template <class Gauge, class Visit>
  void VisitNearestFirst(const Node& node, const Gauge& gauge, const NearestHit& nearest,
                         const Visit& visit) const {
    // Floats that are not negative order like their bits; the lowest three give way to the slot.
    constexpr std::uint32_t kSlotBits = kWidth - 1;
    constexpr std::uint32_t kDone = std::numeric_limits<std::uint32_t>::max();
    const ChildBounds bounds = gauge(node);
    std::array<std::uint32_t, kWidth> keys;
    for (int slot = 0; slot < kWidth; ++slot) {
      const std::uint32_t key = (std::bit_cast<std::uint32_t>(bounds[slot]) & ~kSlotBits) | slot;
      keys[slot] = slot < node.count ? key : kDone;
    }
    while (true) {
      std::uint32_t key = keys[0];
      for (int slot = 1; slot < kWidth; ++slot) key = std::min(key, keys[slot]);
      if ((key & ~kSlotBits) > std::bit_cast<std::uint32_t>(nearest.Reach())) return;
      keys[key & kSlotBits] = kDone;
      const int child = node.children[key & kSlotBits];
      if (BoxHierarchy::IsLeaf(child)) {
        visit(BoxHierarchy::NumberOf(child));
      } else {
        VisitNearestFirst(_hierarchy.At(child), gauge, nearest, visit);
      }
    }
  }

  /// The elements whose boxes pass the test, in increasing order.
  template <class Test>
  std::vector<int> Collect(const Test& test) const {
    std::vector<int> numbers;
    Collect(Root(), test, numbers);
    std::ranges::sort(numbers);
    return numbers;
  }

private:
  /// Places in the built points, followed by the added ones; a segment has two and a point one.
  using Corners = std::array<int, 3>;
  static constexpr Corners kUnused{kNoCorner, kNoCorner, kNoCorner};

  int BuiltCount() const { return static_cast<int>(_builtPoints.size()); }

  const VKMMathPoint& Point(int place) const {
    return place < BuiltCount() ? _builtPoints[place] : _addedPoints[place - BuiltCount()];
  }

  bool CanBuildWith(const Element& element) const {
    if (element.number < 0 || _corners[element.number][0] != kNoCorner) return false;
    if (element.cornerCount < 1 || element.cornerCount > 3) return false;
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

  template <class Test>
  void Collect(const Node& node, const Test& test, std::vector<int>& numbers) const {
    for (int slot = 0; slot < node.count; ++slot) {
      if (!test(ChildExtent(node, slot))) continue;
      const int child = node.children[slot];
      if (!BoxHierarchy::IsLeaf(child)) {
        Collect(_hierarchy.At(child), test, numbers);
      } else if (test(ExtentOf(SimplexOf(BoxHierarchy::NumberOf(child))))) {
        numbers.push_back(BoxHierarchy::NumberOf(child));
      }
    }
  }

  std::vector<VKMMathPoint> _builtPoints;
  std::vector<VKMMathPoint> _addedPoints;
  std::vector<int> _freeTriples;
  std::vector<Corners> _corners;  ///< By number.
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
  NearestHit nearest(maxDistance);
  const PointGauge gauge(_impl->ToLocal({point, point}));
  _impl->VisitNearestFirst(_impl->Root(), gauge, nearest, [&](int number) {
    if (filter.Takes(number)) nearest.Offer(NearestPoint(_impl->SimplexOf(number), point), number);
  });
  return nearest.Hit();
}

std::optional<ElementHit> BoxTree::NearestOnLine(const LineProbe& line, double radius,
                                                 ElementFilter filter) const {
  if (!line.IsValid()) return std::nullopt;
  radius = NotNegative(radius);
  const LineGauge lineGauge = _impl->GaugeOf(line, radius);
  const auto gauge = [&](const Node& node) {
    ChildBounds bounds{};
    for (int slot = 0; slot < node.count; ++slot) {
      const auto distance = lineGauge.DistanceTo(_impl->ChildExtent(node, slot));
      bounds[slot] = distance ? Narrowed(*distance * *distance) : FloatBox::kInfinity;
    }
    return bounds;
  };
  NearestHit nearest(kNoLimit);
  _impl->VisitNearestFirst(_impl->Root(), gauge, nearest, [&](int number) {
    if (!filter.Takes(number)) return;
    const Simplex simplex = _impl->SimplexOf(number);
    if (const auto hit = line.Hit(simplex, simplex.cornerCount == 3 ? 0.0 : radius)) {
      nearest.Offer(*hit, number);
    }
  });
  return nearest.Hit();
}

std::vector<ElementHit> BoxTree::AllOnLine(const LineProbe& line, double radius) const {
  if (!line.IsValid()) return {};
  radius = NotNegative(radius);
  const LineGauge gauge = _impl->GaugeOf(line, radius);
  const auto isOnLine = [&](const Extent& box) { return gauge.DistanceTo(box).has_value(); };
  std::vector<ElementHit> hits;
  for (const int number : _impl->Collect(isOnLine)) {
    const auto hit = line.Hit(_impl->SimplexOf(number), radius);
    if (hit && std::isfinite(hit->squareDistance)) hits.push_back({*hit, number});
  }
  std::ranges::stable_sort(hits, {}, [&](const ElementHit& hit) {
    return Dot(hit.point - line.Origin(), line.Direction());
  });
  return hits;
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
