// The straight strokes over the mesh between consecutive points, which orient the tangents.

#include <algorithm>
#include <ranges>
#include <utility>

#include "curves/onmesh/Curve.h"

namespace vkm::onmesh {
namespace {

bool Differ(const VKMMathPoint& a, const VKMMathPoint& b) {
  return a.SquareDistanceTo(b) > kNullThreshold * kNullThreshold;
}

/// The unit vector from `origin` to the first of the points that differs from it.
std::optional<VKMMathVector> Departure(const VKMMathPoint& origin, const auto& points) {
  for (const VKMMathPoint& point : points) {
    if (Differ(point, origin)) return (point - origin).Normalized();
  }
  return std::nullopt;
}

/// Whether two located points are in one triangle, or on one vertex. A point on a vertex has no
/// triangle, so two different vertices are two places.
bool IsSamePlace(const Place& a, const Place& b) {
  return a.triangle != 0 || b.triangle != 0 ? a.triangle == b.triangle : a.vertex == b.vertex;
}

/// Views whose unit vectors sum to less than this length look at each other.
constexpr double kFacingViews = 0.1;

}  // namespace

// Seen along the view of one pick, the other may lie near the silhouette, where the section goes on
// round the back as well as round the front; drawn the other way, the stroke would follow another
// section. Picks seen from facing sides, as of a plate, lie on one line of either view.
VKMMathVector ViewBetween(const VKMMathVector& startView, const VKMMathVector& endView) {
  if (!IsView(startView) || !IsView(endView) || startView == endView) return endView;
  const VKMMathVector sum = startView.Normalized() + endView.Normalized();
  return sum.Norm() >= kFacingViews ? sum : startView.Normalized() - endView.Normalized();
}

bool Curve::ComputeStrokes(int first, int last) {
  if (!Has(first) || !Has(last) || !_support.Mesh()) return false;
  if (last == first + 1 && !At(last).stroke.empty()) return true;
  for (int arc = first + 1; arc <= last; ++arc) ComputeStroke(arc);
  return true;
}

Polyline Curve::Strokes(int first, int last) {
  if (!Has(first) || !Has(last)) return {};
  if (_isClosed) last = first + 1;
  if (last <= first || !Has(last)) return {};

  for (int arc = first + 1; arc <= last; ++arc) ComputeStrokes(arc - 1, arc);
  Polyline points;
  for (int index = first; index <= last; ++index) {
    const Polyline& stroke = At(index).stroke;
    if (index > first) points.insert(points.end(), stroke.begin(), stroke.end());
    if (const auto point = OnMesh(index)) points.push_back(*point);
  }
  return points;
}

void Curve::ComputeStroke(int arc) {
  const auto placeOf = [this](int index) -> std::optional<Place> {
    const auto point = OnMesh(index);
    if (!point) return std::nullopt;
    return Place{*point, At(index).place.triangle, At(index).place.vertex};
  };
  const auto start = placeOf(arc - 1);
  const auto end = start ? placeOf(arc) : std::nullopt;
  if (!end) return;

  CurvePoint& from = At(arc - 1);
  CurvePoint& to = At(arc);
  const VKMMathVector view = ViewBetween(from.view, to.view);
  const auto walk = [&](const Place& origin, Place target, WalkExtent extent) {
    return Walk(origin, target, WalkAlong(view, extent)).points;
  };
  Polyline stroke;
  if (from.continuity == Continuity::kCorner || to.continuity == Continuity::kCorner ||
      Count() == 2) {
    // From either pick the section may turn the other way at a fold; the stroke takes the shorter
    // of the two walks, whichever pick comes first.
    stroke = walk(*start, *end, WalkExtent::Whole);
    Polyline back = walk(*end, *start, WalkExtent::Whole);
    std::ranges::reverse(back);
    const auto length = [&](const Polyline& way) {
      double sum = 0;
      VKMMathPoint previous = start->point;
      for (const VKMMathPoint& point : way) sum += point.DistanceTo(std::exchange(previous, point));
      return sum + previous.DistanceTo(end->point);
    };
    if (!back.empty() && (stroke.empty() || length(back) < length(stroke)))
      stroke = std::move(back);
  } else if (!IsSamePlace(*start, *end)) {
    // Only the tangents need this stroke: the cubic gives the arc its shape.
    stroke = walk(*start, *end, WalkExtent::FirstCrossing);
    const Polyline back = walk(*end, *start, WalkExtent::FirstCrossing);
    if (stroke.empty() || back.empty()) {
      // Between neighbouring vertices no edge is crossed, and the middle of theirs will do.
      const bool areNeighbours =
          start->triangle == 0 && end->triangle == 0 &&
          !_support.Mesh()->GetTrianglesOfEdge(start->vertex, end->vertex).empty();
      if (!areNeighbours) return;
      stroke.clear();
    } else if (Differ(stroke.front(), back.front())) {
      stroke.push_back(back.front());
    }
  }
  if (stroke.empty()) stroke = {Midpoint(start->point, end->point)};

  const auto backwards = Departure(end->point, stroke | std::views::reverse);
  if (backwards && !to.before.isImposed) to.before.tangent = -*backwards;
  const auto forwards = Departure(start->point, stroke);
  if (forwards && !from.after.isImposed) from.after.tangent = *forwards;
  to.stroke = std::move(stroke);
}

}  // namespace vkm::onmesh
