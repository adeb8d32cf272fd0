#include "platform/poly/internal/PolygonSplitter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/math/Predicates.h"

namespace vkm {
namespace {

/// The corners in the coordinate plane that shows most of the polygon, counter-clockwise.
std::vector<VKMMathPoint2D> Flattened(std::span<const VKMMathPoint> points,
                                      std::span<const int> corners) {
  VKMMathVector normal;
  for (std::size_t index = 2; index < corners.size(); ++index) {
    normal += TriangleCross(points[corners[0]], points[corners[index - 1]], points[corners[index]]);
  }
  const int axis = normal.DominantAxis();
  const int first = (axis + (normal[axis] < 0 ? 2 : 1)) % 3;
  const int second = 3 - axis - first;
  std::vector<VKMMathPoint2D> flat;
  for (const int corner : corners) flat.emplace_back(points[corner][first], points[corner][second]);
  return flat;
}

/// The corners that may spoil an ear, in a two-dimensional tree so that an ear looks only at
/// those in its box. A corner leaves when it is clipped or turns convex, since only a reflex corner
/// of what is left can lie inside an ear of a simple polygon.
class ReflexCorners {
public:
  ReflexCorners(std::span<const VKMMathPoint2D> flat, std::span<const int> next)
      : _flat(flat), _isReflex(flat.size()) {
    for (int index = 0; index < std::ssize(flat); ++index) {
      const int tip = next[index];
      if (Orientation(flat[index], flat[tip], flat[next[tip]]) <= 0) {
        _isReflex[tip] = true;
        _tree.push_back(tip);
      }
    }
    _boxes.resize(_tree.size());
    Arrange(0, std::ssize(_tree), 0);
  }

  bool IsEmpty() const { return _tree.empty(); }
  void Drop(int corner) { _isReflex[corner] = false; }
  bool IsReflex(int corner) const { return _isReflex[corner]; }

  /// Whether a reflex corner other than the three lies in the closed triangle (a, b, c).
  bool AnyInside(int a, int b, int c) const {
    const Triangle triangle{_flat[a], _flat[b], _flat[c]};
    return AnyInside(triangle, 0, std::ssize(_tree), 0);
  }

private:
  /// The corners of a range of the tree, by the range's middle.
  struct Box {
    VKMMathPoint2D low, high;
  };

  struct Triangle {
    VKMMathPoint2D a, b, c;
    double Low(int axis) const { return std::min({a[axis], b[axis], c[axis]}); }
    double High(int axis) const { return std::max({a[axis], b[axis], c[axis]}); }
    bool Holds(const VKMMathPoint2D& point) const {
      return point != a && point != b && point != c && Orientation(a, b, point) >= 0 &&
             Orientation(b, c, point) >= 0 && Orientation(c, a, point) >= 0;
    }
    /// Whether the whole box lies apart from the triangle's own box, or strictly outside one side.
    /// The second catches a long ear across a row of reflex corners, as along the base of a comb,
    /// which meets their box but none of them. The test of a side takes the box's corner farthest
    /// inside, in doubles with a margin that covers their rounding.
    bool Misses(const Box& box) const {
      for (int axis = 0; axis < 2; ++axis) {
        if (box.high[axis] < Low(axis) || High(axis) < box.low[axis]) return true;
      }
      const auto isOutside = [&](const VKMMathPoint2D& from, const VKMMathPoint2D& to) {
        constexpr double kRoundingMargin = 1e-12;
        const double normalX = from[1] - to[1];
        const double normalY = to[0] - from[0];
        const double dx = (normalX > 0 ? box.high[0] : box.low[0]) - from[0];
        const double dy = (normalY > 0 ? box.high[1] : box.low[1]) - from[1];
        const double inside = normalX * dx + normalY * dy;
        return inside < -kRoundingMargin * (std::abs(normalX * dx) + std::abs(normalY * dy));
      };
      return isOutside(a, b) || isOutside(b, c) || isOutside(c, a);
    }
  };

  /// The middle of each range splits it, by x at even depths and by y at odd ones.
  void Arrange(std::ptrdiff_t low, std::ptrdiff_t high, int depth) {
    if (low >= high) return;
    const std::ptrdiff_t middle = (low + high) / 2;
    const int axis = depth % 2;
    std::nth_element(
        _tree.begin() + low, _tree.begin() + middle, _tree.begin() + high,
        [&](int first, int second) { return _flat[first][axis] < _flat[second][axis]; });
    Box& box = _boxes[middle];
    box = {_flat[_tree[low]], _flat[_tree[low]]};
    for (std::ptrdiff_t index = low + 1; index < high; ++index) {
      const VKMMathPoint2D& point = _flat[_tree[index]];
      for (int coordinate = 0; coordinate < 2; ++coordinate) {
        box.low[coordinate] = std::min(box.low[coordinate], point[coordinate]);
        box.high[coordinate] = std::max(box.high[coordinate], point[coordinate]);
      }
    }
    Arrange(low, middle, depth + 1);
    Arrange(middle + 1, high, depth + 1);
  }

  bool AnyInside(const Triangle& triangle, std::ptrdiff_t low, std::ptrdiff_t high,
                 int depth) const {
    if (low >= high) return false;
    const std::ptrdiff_t middle = (low + high) / 2;
    if (triangle.Misses(_boxes[middle])) return false;
    const int corner = _tree[middle];
    if (_isReflex[corner] && triangle.Holds(_flat[corner])) return true;
    return AnyInside(triangle, low, middle, depth + 1) ||
           AnyInside(triangle, middle + 1, high, depth + 1);
  }

  std::span<const VKMMathPoint2D> _flat;
  std::vector<bool> _isReflex;
  std::vector<int> _tree;
  std::vector<Box> _boxes;
};

}  // namespace

// Ear clipping. Only a corner that is not convex can spoil an ear, and clipping makes no new ones.
void SplitPolygon(std::span<const VKMMathPoint> points, std::span<const int> corners,
                  std::vector<std::array<int, 3>>& triangles) {
  const int count = static_cast<int>(corners.size());
  if (count == 3) return triangles.push_back({corners[0], corners[1], corners[2]});

  const std::vector<VKMMathPoint2D> flat = Flattened(points, corners);
  std::vector<int> next(count);
  std::iota(next.begin(), next.end() - 1, 1);
  ReflexCorners reflex(flat, next);
  if (reflex.IsEmpty()) {
    for (int corner = 2; corner < count; ++corner) {
      triangles.push_back({corners[0], corners[corner - 1], corners[corner]});
    }
    return;
  }
  // A corner found to be no ear stays none until a neighbour is clipped, or until a reflex corner
  // inside it leaves; the marks are cleared before the search gives up, for the second case.
  std::vector<bool> isKnownNoEar(count);
  const auto isEarAfter = [&](int index) {
    if (isKnownNoEar[index]) return false;
    const int tip = next[index];
    const bool isEar = Orientation(flat[index], flat[tip], flat[next[tip]]) > 0 &&
                       !reflex.AnyInside(index, tip, next[tip]);
    isKnownNoEar[index] = !isEar;
    return isEar;
  };
  // A corner that turns convex stays so while its neighbours are clipped.
  const auto dropIfConvex = [&](int before, int corner) {
    if (reflex.IsReflex(corner) && Orientation(flat[before], flat[corner], flat[next[corner]]) > 0)
      reflex.Drop(corner);
  };

  int current = 0;
  int previous = count - 1;
  bool hasEars = true;
  for (int left = count; left >= 3; --left) {
    bool isRecheck = false;
    for (int tried = 1; hasEars && !isEarAfter(current); ++tried) {
      previous = current;
      current = next[current];
      if (tried == left && !isRecheck) {
        std::fill(isKnownNoEar.begin(), isKnownNoEar.end(), false);
        isRecheck = true;
        tried = 0;
      }
      hasEars = tried < left;
    }
    const int tip = next[current];
    triangles.push_back({corners[current], corners[tip], corners[next[tip]]});
    reflex.Drop(tip);
    next[current] = next[tip];
    isKnownNoEar[previous] = false;
    isKnownNoEar[current] = false;
    if (left > 3) {
      dropIfConvex(previous, current);
      dropIfConvex(current, next[current]);
    }
    // Walking on, rather than clipping again at the same corner, keeps ears small: a fan from one
    // corner across a long concave side would make every later ear long, and slow to test.
    if (hasEars) {
      previous = current;
      current = next[current];
    }
  }
}

}  // namespace vkm
