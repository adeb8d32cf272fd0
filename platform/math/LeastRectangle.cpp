/*
 * Finds the convex hull of plane points and, from it, the rectangle of least area around them. The
 * hull's counter-clockwise order, free of collinear points, lets three calipers walk it in one
 * direction while its sides are tried. They keep their places from side to side, so the sides must
 * be taken in hull order. A hull of one or two points gives its result before that loop.
 */
#include "platform/math/LeastRectangle.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/math/Predicates.h"

namespace vkm {
namespace {

/// A side of a hull shorter than this share of the hull's reach is not tried as a side.
constexpr double kShortSideShare = 1e-6;
/// Two rectangles whose areas agree to this share are alike, and the one of shorter diagonal is
/// taken.
constexpr double kAlikeShare = 1e-9;

}  // namespace

// Builds the lower chain from left to right, then the upper one back from right to left, on one
// array used as a stack.
std::vector<VKMMathPoint2D> ConvexHull2D(std::vector<VKMMathPoint2D> points) {
  const bool isFinite = std::ranges::all_of(points, [](const VKMMathPoint2D& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]);
  });
  // Must come before the sort, since a NaN coordinate would break the ordering that sorting relies
  // on.
  if (!isFinite) return {};
  std::ranges::sort(points, [](const VKMMathPoint2D& a, const VKMMathPoint2D& b) {
    return a[0] != b[0] ? a[0] < b[0] : a[1] < b[1];
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  std::vector<VKMMathPoint2D> hull(2 * points.size());
  std::size_t size = 0;
  // Pops points that would make a right turn or lie on a side; `floor` keeps the start of a chain
  // from being popped.
  const auto add = [&](const VKMMathPoint2D& point, std::size_t floor) {
    while (size >= floor && Orientation(hull[size - 2], hull[size - 1], point) <= 0) --size;
    hull[size++] = point;
  };
  for (const VKMMathPoint2D& point : points) add(point, 2);
  // Protects the rightmost point, where the lower chain ends: if that chain has 3 points, popping
  // needs at least 4.
  const std::size_t lowerSize = size + 1;
  for (std::size_t i = points.size() - 1; i-- > 0;) add(points[i], lowerSize);
  hull.resize(size - 1);  // the last is the first again
  return hull;
}

LeastRectangle FindLeastRectangle(std::span<const VKMMathPoint2D> points) {
  const std::vector<VKMMathPoint2D> hull =
      ConvexHull2D(std::vector<VKMMathPoint2D>(points.begin(), points.end()));
  const std::size_t count = hull.size();
  LeastRectangle result;
  if (count == 0) return result;
  result.isValid = true;
  if (count < 3) {
    // Collinear: the segment that holds them.
    const VKMMathVector2D along = count == 2 ? (hull[1] - hull[0]) : VKMMathVector2D(1, 0);
    const double length = count == 2 ? along.Norm() : 0.0;
    // One point has no direction, so the x axis serves and nothing is divided by zero.
    const VKMMathVector2D unit = length > 0 ? along / length : VKMMathVector2D(1, 0);
    result.directions = {unit, VKMMathVector2D(-unit[1], unit[0])};
    result.extents = {length, 0.0};
    result.center = count == 2 ? hull[0] + 0.5 * along : hull[0];
    return result;
  }
  const auto next = [count](std::size_t i) { return i + 1 == count ? 0 : i + 1; };
  double reach = 0;
  double longest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    reach = std::max(reach, (hull[i] - hull[0]).Norm());
    longest = std::max(longest, (hull[next(i)] - hull[i]).Norm());
  }
  // Calipers also pass points that differ by rounding alone.
  const double slack = kShortSideShare * kShortSideShare * reach;
  struct Candidate {
    std::size_t side;
    VKMMathVector2D along, inward;
    double behind, ahead, width;
    double Area() const { return (ahead - behind) * width; }
    double SquareDiagonal() const { return (ahead - behind) * (ahead - behind) + width * width; }
  };
  std::optional<Candidate> best;
  std::size_t farthest = 0, ahead = 0, behind = 0;
  bool isFirst = true;
  for (std::size_t side = 0; side < count; ++side) {
    const VKMMathVector2D edge = hull[next(side)] - hull[side];
    // The longest side is never skipped, so `best` holds a value after the loop.
    if (edge.Norm() <= kShortSideShare * reach && edge.Norm() < longest) continue;
    const VKMMathVector2D along = edge / edge.Norm();
    const VKMMathVector2D inward(-along[1], along[0]);
    const auto across = [&](std::size_t i) { return Dot(hull[i] - hull[side], inward); };
    const auto forth = [&](std::size_t i) { return Dot(hull[i] - hull[side], along); };
    // Each caliper moves on while that gains, round the hull once in all.
    if (isFirst) farthest = ahead = side;
    // Slack lets the caliper cross level stretches, so the step limit is what guarantees an end.
    for (std::size_t steps = 0; steps < count && across(next(farthest)) >= across(farthest) - slack;
         ++steps) {
      farthest = next(farthest);
    }
    for (std::size_t steps = 0; steps < count && forth(next(ahead)) >= forth(ahead) - slack;
         ++steps) {
      ahead = next(ahead);
    }
    // Started at `side`, this caliper would stop at once, because the next point lies ahead; from
    // the farthest point on, the hull turns back.
    if (isFirst) behind = farthest;
    isFirst = false;
    for (std::size_t steps = 0; steps < count && forth(next(behind)) <= forth(behind) + slack;
         ++steps) {
      behind = next(behind);
    }
    const Candidate candidate{side, along, inward, forth(behind), forth(ahead), across(farthest)};
    const bool isBetter = !best || candidate.Area() < best->Area() * (1 - kAlikeShare) ||
                          (candidate.Area() <= best->Area() * (1 + kAlikeShare) &&
                           candidate.SquareDiagonal() < best->SquareDiagonal());
    if (isBetter) best = candidate;
  }
  result.directions = {best->along, best->inward};
  result.extents = {best->ahead - best->behind, best->width};
  // Offsets count from the side's start. For (0,0), (4,0), (3,2), (-1,2) and the side along y = 0,
  // behind is -1, ahead 4 and width 2: extents 5 and 2, center (1.5, 1).
  result.center = hull[best->side] + 0.5 * (best->behind + best->ahead) * best->along +
                  0.5 * best->width * best->inward;
  return result;
}

}  // namespace vkm
