/*
 * Prepares points for the knot search and translates its answer back. The points are ordered by
 * rising parameter, moved so that the first of the request lies at the origin, and given
 * parameters by chord length when none are imposed; constraints are gathered into sites, and
 * degree, continuity and tolerance are brought within bounds. SearchKnots then works on this data
 * alone. Its poles are moved back and its figures for each point returned to the order of the
 * request, so the same order must serve both ways.
 */
#include "platform/modeler/splines/smoothing/CurveSmoothing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/smoothing/KnotSearch.h"

namespace vkm {
namespace {

/// The smallest tolerance that is pursued, relative to the length of the polyline.
constexpr double kFinestTolerance = 1e-9;

bool IsFinite(const PointConstraint& constraint) {
  const auto& curvature = constraint.curvature;
  return constraint.tangent.IsFinite() && std::isfinite(constraint.speedRatio) &&
         (!curvature || (curvature->towards.IsFinite() && std::isfinite(curvature->value)));
}

// A NaN tolerance has to be refused here, because it would come through the std::max in Prepare
// unchanged. An infinite one is let through.
bool IsValid(const SmoothingRequest& request) {
  const auto& points = request.points;
  const auto& parameters = request.parameters;
  return points.size() >= 2 && (parameters.empty() || parameters.size() == points.size()) &&
         !std::isnan(request.tolerance) && std::ranges::all_of(points, &VKMMathPoint::IsFinite) &&
         std::ranges::all_of(parameters, [](double t) { return std::isfinite(t); }) &&
         std::ranges::all_of(request.constraints,
                             [](const auto& entry) { return IsFinite(entry.second); });
}

bool RunsBackwards(const SmoothingRequest& request) {
  return !request.parameters.empty() && request.parameters.back() < request.parameters.front();
}

/// The indices of the points by rising parameter.
std::vector<int> OrderAlongCurve(const SmoothingRequest& request) {
  std::vector<int> order(request.points.size());
  std::iota(order.begin(), order.end(), 0);
  // Reversing first settles ties, as the sort is stable: parameters 2, 1, 1, 0 give the order 3,
  // 2, 1, 0, where sorting alone would give 3, 1, 2, 0 and run back and forth between the middle
  // points.
  if (RunsBackwards(request)) std::ranges::reverse(order);
  if (!request.parameters.empty())
    std::ranges::stable_sort(order, {}, [&](int i) { return request.parameters[i]; });
  return order;
}

/// Constraints at practically one parameter become one: apart, they would steer the curve along the
/// rounding noise between their points, or contradict each other.
void AddSite(SmoothingData& data, int point, const PointConstraint& constraint) {
  if (data.sites.empty() || data.parameters[point] - data.parameters[data.sites.back().point] >
                                NarrowestArc(data.GetRange())) {
    data.sites.push_back({point, constraint});
    return;
  }
  auto& site = data.sites.back();
  const bool isLast = point + 1 == std::ssize(data.points);
  // A merged site sits at its first point with a fixed position, except that the last point of the
  // curve takes it over, so that the end is met exactly. For tangent and curvature the later
  // constraint wins.
  if (constraint.position && (isLast || !site.constraint.position)) site.point = point;
  site.constraint.position |= constraint.position;
  if (constraint.curvature) site.constraint.curvature = constraint.curvature;
  if (!constraint.tangent.IsZero()) {
    site.constraint.tangent = constraint.tangent;
    site.constraint.speedRatio = constraint.speedRatio;
  }
}

void GatherSites(const SmoothingRequest& request, std::span<const int> order, SmoothingData& data) {
  for (int point = 0; point < std::ssize(order); ++point) {
    const auto found = request.constraints.find(order[point]);
    if (found == request.constraints.end()) continue;
    PointConstraint constraint = found->second;
    // Tangents follow the order of the request, which is here run through in reverse. The
    // curvature's direction stays, since a curve bends to the same side either way.
    if (RunsBackwards(request)) constraint.tangent = -constraint.tangent;
    AddSite(data, point, constraint);
  }
}

int CountDistinctParameters(const SmoothingData& data) {
  const double narrowest = NarrowestArc(data.GetRange());
  int count = 1;
  double last = data.parameters.front();
  for (const double t : data.parameters) {
    // Measured from the last parameter counted, not from the previous one, so that many tiny steps
    // add up: with a narrowest arc of 0.1, the parameters 0, 0.06 and 0.12 count as two.
    if (t - last <= narrowest) continue;
    last = t;
    ++count;
  }
  return count;
}

/// No higher than the points and constraints determine.
int ChooseDegree(const SmoothingData& data, int maxDegree) {
  int conditions = data.distinctCount, leastDegree = 1;
  for (const auto& site : data.sites) {
    if (site.constraint.curvature) {
      conditions += 2;
      leastDegree = 2;
    } else if (!site.constraint.tangent.IsZero()) {
      ++conditions;
    }
  }
  // Two points with a tangent each make 4 conditions, hence degree 3 under a maximum of 5. A
  // curvature needs at least degree 2, even when the request allows only 1.
  return std::clamp(std::min(maxDegree, conditions - 1), leastDegree, VKMKnotVector::kMaxDegree);
}

std::optional<SmoothingData> Prepare(const SmoothingRequest& request, std::span<const int> order) {
  SmoothingData data;
  data.hasImposedParameters = !request.parameters.empty();
  data.holdsToPolyline = request.holdsToPolyline;
  const VKMMathPoint& origin = request.points.front();
  for (const int i : order) {
    // Working near the origin keeps digits that large coordinates would cost; SmoothPoints adds
    // the origin to the poles again.
    const VKMMathPoint point(request.points[i] - origin);
    if (!data.points.empty()) data.length += point.DistanceTo(data.points.back());
    data.points.push_back(point);
    data.parameters.push_back(data.hasImposedParameters ? request.parameters[i] : data.length);
  }
  const double rounding = kNumericalEpsilon * std::max(1.0, origin.AsVector().Norm());
  if (!std::isfinite(data.length) || !data.GetRange().IsFinite()) return std::nullopt;
  // Points that all coincide give no chord-length parameters. With imposed parameters they are
  // accepted.
  if (!data.hasImposedParameters && data.length <= rounding) return std::nullopt;
  data.distinctCount = CountDistinctParameters(data);
  if (data.distinctCount < 2) return std::nullopt;

  GatherSites(request, order, data);
  // A tolerance of zero or less also ends up at this floor: for a polyline of length 1000 it is
  // 0.000001.
  data.tolerance = std::max(request.tolerance, kFinestTolerance * data.length);
  data.degree = ChooseDegree(data, request.maxDegree);
  data.continuity = std::clamp(request.continuity, 0, data.degree - 1);
  return data;
}

}  // namespace

std::optional<SmoothedCurve> SmoothPoints(const SmoothingRequest& request) {
  if (!IsValid(request)) return std::nullopt;
  const std::vector<int> order = OrderAlongCurve(request);
  const auto data = Prepare(request, order);
  if (!data) return std::nullopt;
  auto fit = SearchKnots(*data, std::max(1, request.maxArcs));
  if (!fit) return std::nullopt;

  for (VKMMathPoint& pole : fit->poles) pole += request.points.front().AsVector();
  SmoothedCurve result{
      {ClampedKnots(data->degree, std::move(fit->knots), data->continuity), std::move(fit->poles)},
      std::vector<double>(order.size()),
      std::vector<double>(order.size())};
  for (size_t i = 0; i < order.size(); ++i) {
    // The fit counts points along the curve, and order[i] is the index of the same point in the
    // request.
    result.parameters[order[i]] = fit->parameters[i];
    result.deviations[order[i]] = fit->deviations[i];
  }
  for (size_t i = 0; i < fit->gapDeviations.size(); ++i) {
    if (fit->gapDeviations[i] <= result.largestGapDeviation) continue;
    result.largestGapDeviation = fit->gapDeviations[i];
    // Gap i lies between two neighbours along the curve. On a reversed curve the later one has the
    // lower index, and the gap is named after that.
    result.largestGapStart = std::min(order[i], order[i + 1]);
  }
  return result;
}

}  // namespace vkm
