#include "platform/math/Simplex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vkm {
namespace {

/// A barycentric weight up to this is rounding: the point is on the edge or at the corner.
constexpr double kNullWeight = 1e-12;

/// Below this squared ratio of width to length, the edges of a triangle are a better guide to its
/// nearest point than its ill-determined plane.
constexpr double kSliverSquareRatio = 1e-16;

/// Bounds the error, relative to the coordinates, of aiming a line and of measuring across it.
constexpr double kLineRounding = 32 * std::numeric_limits<double>::epsilon();

/// An edge with its ends in the order of their coordinates, which all simplices on it agree on.
struct Edge {
  Edge(const Simplex& simplex, int edgeIndex)
      : index(edgeIndex), start(edgeIndex), end(edgeIndex == 2 ? 0 : edgeIndex + 1) {
    if (simplex.corners[end] < simplex.corners[start]) std::swap(start, end);
  }

  int index;
  int start;
  int end;
};

int EdgeCount(const Simplex& simplex) { return simplex.cornerCount == 3 ? 3 : 1; }

SimplexPoint AtCorner(const Simplex& simplex, int corner, const VKMMathPoint& query) {
  SimplexPoint result;
  result.point = simplex.corners[corner];
  result.weights[corner] = 1.0;
  result.squareDistance = query.SquareDistanceTo(result.point);
  result.index = corner;
  return result;
}

/// Clamps a ratio along an edge. NaN, which an edge of no length gives, stands for its start.
double Snapped(double ratio) {
  const double low = ratio > kNullWeight ? ratio : 0.0;
  return low < 1.0 - kNullWeight ? low : 1.0;
}

/// `ratio` is snapped.
SimplexPoint OnEdge(const Simplex& simplex, const Edge& edge, double ratio,
                    const VKMMathPoint& query) {
  if (ratio == 0.0) return AtCorner(simplex, edge.start, query);
  if (ratio == 1.0) return AtCorner(simplex, edge.end, query);
  SimplexPoint result;
  result.point = Lerp(simplex.corners[edge.start], simplex.corners[edge.end], ratio);
  result.weights[edge.start] = 1.0 - ratio;
  result.weights[edge.end] = ratio;
  result.squareDistance = query.SquareDistanceTo(result.point);
  result.part = SimplexPart::Edge;
  result.index = edge.index;
  return result;
}

VKMMathPoint PointAt(const Simplex& triangle, const std::array<double, 3>& weights) {
  const auto& [a, b, c] = triangle.corners;
  return a + (weights[1] * (b - a) + weights[2] * (c - a));
}

SimplexPoint Inside(const Simplex& triangle, const std::array<double, 3>& weights,
                    const VKMMathPoint& query) {
  const VKMMathPoint point = PointAt(triangle, weights);
  return {point, weights, query.SquareDistanceTo(point), SimplexPart::Inside, 0};
}

/// The weights of the foot of `query` in the triangle's plane; zeros for a sliver.
std::array<double, 3> PlaneWeights(const Simplex& triangle, const VKMMathPoint& query) {
  const auto& [a, b, c] = triangle.corners;
  const VKMMathVector toSecond = b - a;
  const VKMMathVector toThird = c - a;
  const VKMMathVector normal = Cross(toSecond, toThird);
  const double squareNormal = normal.SquareNorm();
  const double squareLength = std::max(toSecond.SquareNorm(), toThird.SquareNorm());
  if (!(squareNormal > kSliverSquareRatio * squareLength * squareLength)) return {};
  const VKMMathVector turned = Cross(normal, query - a);
  const double second = Dot(turned, toThird) / squareNormal;
  const double third = -Dot(turned, toSecond) / squareNormal;
  return {1.0 - second - third, second, third};
}

/// Where a simplex is nearest to a query point.
struct Foot {
  static constexpr int kInside = -1;

  double squareDistance;
  int edge;
  double ratio;  ///< Along the edge.
};

Foot FootOnEdge(const Simplex& simplex, int index, const VKMMathPoint& query) {
  const Edge edge(simplex, index);
  const VKMMathPoint& start = simplex.corners[edge.start];
  const VKMMathPoint& end = simplex.corners[edge.end];
  const double ratio = Snapped(Dot(query - start, end - start) / (end - start).SquareNorm());
  return {query.SquareDistanceTo(Lerp(start, end, ratio)), index, ratio};
}

Foot FootOn(const Simplex& simplex, const VKMMathPoint& query) {
  if (simplex.cornerCount < 3) return FootOnEdge(simplex, 0, query);

  // The foot is on an edge that has the query on its outer side, if there is one.
  const std::array<double, 3> weights = PlaneWeights(simplex, query);
  unsigned outerEdges = (weights[2] > kNullWeight ? 0 : 1) | (weights[0] > kNullWeight ? 0 : 2) |
                        (weights[1] > kNullWeight ? 0 : 4);
  if (outerEdges == 0) {
    return {query.SquareDistanceTo(PointAt(simplex, weights)), Foot::kInside, 0.0};
  }
  Foot nearest{std::numeric_limits<double>::infinity(), 0, 0.0};
  for (; outerEdges != 0; outerEdges &= outerEdges - 1) {
    const Foot foot = FootOnEdge(simplex, std::countr_zero(outerEdges), query);
    if (foot.squareDistance < nearest.squareDistance) nearest = foot;
  }
  return nearest;
}

/// Corners in the frame of a line: x and y across it, z along it from its origin.
using LineView = std::array<VKMMathVector, 3>;

double SquareGap(const VKMMathVector& inView) { return inView.x * inView.x + inView.y * inView.y; }

/// Where an edge comes closest to a line.
struct Approach {
  double ratio;
  double squareGap;
  double depth;  ///< The position along the line.
};

Approach ClosestApproach(const LineView& view, const Edge& edge, double slack) {
  const VKMMathVector& start = view[edge.start];
  const VKMMathVector& end = view[edge.end];
  const VKMMathVector along = end - start;
  const double squareSlack = slack * slack;
  double ratio = 0.0;
  if (SquareGap(along) <= 4 * squareSlack) {
    // All of a parallel edge is equally close, so the point nearest to the origin stands for it.
    if (along.z != 0.0) ratio = -start.z / along.z;
  } else if (SquareGap(end) <= squareSlack) {
    ratio = 1.0;
  } else if (SquareGap(start) > squareSlack) {
    ratio = -(start.x * along.x + start.y * along.y) / SquareGap(along);
  }
  ratio = std::clamp(ratio, 0.0, 1.0);
  const VKMMathVector closest = Lerp(start, end, ratio);
  return {ratio, SquareGap(closest), closest.z};
}

/// The weights at which the line crosses the inside of the triangle. Rounding can turn one of the
/// three areas into zero but never change its sign.
std::optional<std::array<double, 3>> CrossingWeights(const LineView& view) {
  const auto area = [](const VKMMathVector& a, const VKMMathVector& b) {
    return a.x * b.y - a.y * b.x;
  };
  const double first = area(view[1], view[2]);
  const double second = area(view[2], view[0]);
  const double third = area(view[0], view[1]);
  const bool crosses =
      (first > 0 && second > 0 && third > 0) || (first < 0 && second < 0 && third < 0);
  if (!crosses) return std::nullopt;
  const double sum = first + second + third;
  return std::array{first / sum, second / sum, third / sum};
}

}  // namespace

SimplexPoint NearestPoint(const Simplex& simplex, const VKMMathPoint& point) {
  const Foot foot = FootOn(simplex, point);
  if (foot.edge == Foot::kInside) return Inside(simplex, PlaneWeights(simplex, point), point);
  return OnEdge(simplex, Edge(simplex, foot.edge), foot.ratio, point);
}

// Inlining all of it spares the searches, which do little else, the copies of partial results.
[[gnu::flatten]] double SquareDistance(const Simplex& simplex, const VKMMathPoint& point) {
  return FootOn(simplex, point).squareDistance;
}

LineProbe::LineProbe(const VKMMathPoint& origin, const VKMMathVector& direction)
    : _origin(origin), _isValid(origin.IsFinite() && direction.IsFinite() && !direction.IsZero()) {
  if (!_isValid) return;
  _along = direction.Normalized();
  _firstAcross = _along.AnyPerpendicular();
  _secondAcross = Cross(_along, _firstAcross);
}

double LineProbe::Slack(double magnitude) const {
  return kLineRounding * (Simplex(_origin).Magnitude() + magnitude);
}

std::optional<SimplexPoint> LineProbe::Hit(const Simplex& simplex, double radius) const {
  if (!_isValid) return std::nullopt;
  LineView view;
  for (int corner = 0; corner < 3; ++corner) {
    const VKMMathVector offset = simplex.corners[corner] - _origin;
    view[corner] = {Dot(offset, _firstAcross), Dot(offset, _secondAcross), Dot(offset, _along)};
  }
  const double slack = Slack(simplex.Magnitude());

  // Gaps within the slack count as none, so that the nearest of the edges met wins.
  Approach closest{0.0, std::numeric_limits<double>::infinity(), 0.0};
  int closestEdge = 0;
  bool meetsAhead = false;
  bool meetsBehind = false;
  for (int edge = 0; edge < EdgeCount(simplex); ++edge) {
    Approach approach = ClosestApproach(view, Edge(simplex, edge), slack);
    if (approach.squareGap <= slack * slack) {
      approach.squareGap = 0.0;
      (approach.depth > 0.0 ? meetsAhead : meetsBehind) = true;
    }
    if (approach.squareGap < closest.squareGap ||
        (approach.squareGap == closest.squareGap &&
         std::abs(approach.depth) < std::abs(closest.depth))) {
      closest = approach;
      closestEdge = edge;
    }
  }

  // A line in the triangle's plane that meets edges both ways has its origin in the triangle.
  if (meetsAhead && meetsBehind) return NearestPoint(simplex, _origin);
  if (closest.squareGap > 0.0) {
    if (const auto weights = CrossingWeights(view)) return Inside(simplex, *weights, _origin);
    if (!(std::sqrt(closest.squareGap) <= radius + slack)) return std::nullopt;
  }
  return OnEdge(simplex, Edge(simplex, closestEdge), Snapped(closest.ratio), _origin);
}

}  // namespace vkm
