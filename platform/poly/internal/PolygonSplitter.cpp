#include "platform/poly/internal/PolygonSplitter.h"

#include <algorithm>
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

}  // namespace

// Ear clipping. Only a corner that is not convex can spoil an ear, and clipping makes no new ones.
void SplitPolygon(std::span<const VKMMathPoint> points, std::span<const int> corners,
                  std::vector<std::array<int, 3>>& triangles) {
  const int count = static_cast<int>(corners.size());
  if (count == 3) return triangles.push_back({corners[0], corners[1], corners[2]});

  const std::vector<VKMMathPoint2D> flat = Flattened(points, corners);
  std::vector<int> next(count);
  std::iota(next.begin(), next.end() - 1, 1);
  std::vector<VKMMathPoint2D> obstacles;
  for (int index = 0; index < count; ++index) {
    const VKMMathPoint2D& tip = flat[next[index]];
    if (Orientation(flat[index], tip, flat[next[next[index]]]) <= 0) obstacles.push_back(tip);
  }
  const auto isEarAfter = [&](int index) {
    const VKMMathPoint2D& a = flat[index];
    const VKMMathPoint2D& b = flat[next[index]];
    const VKMMathPoint2D& c = flat[next[next[index]]];
    return Orientation(a, b, c) > 0 && std::ranges::none_of(obstacles, [&](const auto& point) {
             return point != a && point != b && point != c && Orientation(a, b, point) >= 0 &&
                    Orientation(b, c, point) >= 0 && Orientation(c, a, point) >= 0;
           });
  };

  int current = 0;
  bool hasEars = true;
  for (int left = count; left >= 3; --left) {
    for (int tried = 1; hasEars && !isEarAfter(current); ++tried) {
      current = next[current];
      hasEars = tried < left;
    }
    const int tip = next[current];
    triangles.push_back({corners[current], corners[tip], corners[next[tip]]});
    next[current] = next[tip];
  }
}

}  // namespace vkm
