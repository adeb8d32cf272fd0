/*
 * Collects points and constraints in a request, runs the smoothing on it, and turns the resulting
 * curve into a wire body when that is first asked for. Callers number points from 1, while the
 * request counts from 0. The results exist only after a successful `Run`; without one the getters
 * give null, empty or zero. Finding corners needs the points alone and works before any run.
 */
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"

#include <algorithm>
#include <numeric>

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"

namespace {

constexpr double kCornerAngle = 30 * VKMDegreeToRadian;

/// A peak stands this far above both sides, which the even turning of a coarse circle does not.
constexpr double kLeastProminence = 1 * VKMDegreeToRadian;

/// The turning angle is measured over this many points on each side, but over no more than a small
/// part of a short polyline.
constexpr int kCornerReach = 3;
// One point of reach for each eight distinct points: 15 points give a reach of 1, 16 give 2, and
// 24 or more give 3.
constexpr int kPointsPerReach = 8;

// Measured over several points, one corner also raises the turns beside it, so only the peak
// counts. With a reach of 1 the angle alone decides.
bool IsCorner(std::span<const double> turns, int at, int reach) {
  if (turns[at] <= kCornerAngle) return false;
  if (reach == 1) return true;
  for (const int side : {-1, 1}) {
    double lowest = turns[at];
    for (int step = 1; step <= reach; ++step) {
      const double other = turns[std::clamp<int>(at + side * step, 0, turns.size() - 1)];
      // Of equal turns close together the first wins: in 40, 60, 60, 40 degrees with a reach of 2,
      // the second 60 yields to the one before it.
      const bool yields = side < 0 ? other >= turns[at] : other > turns[at];
      // The farthest point on each side cannot outdo the peak, but it still counts for the
      // prominence.
      if (step < reach && yields) return false;
      lowest = std::min(lowest, other);
    }
    if (turns[at] - lowest < kLeastProminence) return false;
  }
  return true;
}

}  // namespace

VKMIPGMBtoSmoothingOper::VKMIPGMBtoSmoothingOper(VKMGeoFactory& factory,
                                                 std::vector<VKMMathPoint> points)
    : _factory(factory) {
  _request.points = std::move(points);
  _request.tolerance = factory.GetResolution();
}

// Points out of range are ignored. An order up to `kPosition` discards what was set for the point
// before, while higher orders add to it, so a position must be set before its tangent and
// curvature.
void VKMIPGMBtoSmoothingOper::SetConstraint(int point, int order, const VKMMathVector* tangent,
                                            double weight, const VKMMathVector* second,
                                            double value) {
  if (point < 1 || point > std::ssize(_request.points)) return;
  if (order <= kPosition) _request.constraints.erase(point - 1);
  if (order <= kFree) return;

  vkm::PointConstraint& constraint = _request.constraints[point - 1];
  const bool hasTangent = order >= kTangent && tangent && !tangent->IsZero();
  // A curvature without a usable tangent leaves the position as it was, free or imposed.
  constraint.position |= order < kCurvature || hasTangent;
  if (hasTangent) {
    // A tangent that is not finite cannot be scaled to unit length and is stored as given.
    constraint.tangent = tangent->IsFinite() ? tangent->Normalized() : *tangent;
    constraint.speedRatio = weight > 0 ? weight : 1;
  }
  if (order >= kCurvature) constraint.curvature = {{second ? *second : VKMMathVector(), value}};
}

void VKMIPGMBtoSmoothingOper::SetImposedParameters(std::span<const double> parameters) {
  _request.parameters.assign(parameters.begin(), parameters.end());
}

int VKMIPGMBtoSmoothingOper::Run() {
  // Forgets the body of the previous run, so that `GetResult` builds one from the new curve.
  _bodyTag = 0;
  _result = vkm::SmoothPoints(_request);
  return _result ? 0 : 1;
}

// Builds the body once and keeps its tag rather than a pointer. Later calls look it up in the
// factory instead of adding a second body.
VKMBody* VKMIPGMBtoSmoothingOper::GetResult() {
  if (!_result) return nullptr;
  if (_bodyTag != 0) return dynamic_cast<VKMBody*>(_factory.FindObjectFromTag(_bodyTag));

  VKMNurbsCurve* curve = _factory.CreateNurbsCurve(_result->curve);
  VKMEdge* edge = vkm::BuildEdge(*curve, curve->GetLimits());
  VKMBody* body = vkm::BuildWireBody(_factory, {{edge, vkm::kForward}});
  _bodyTag = body->GetPersistentTag();
  return body;
}

// The span points into the result, so it must not be used after another `Run`.
std::span<const double> VKMIPGMBtoSmoothingOper::GetParameters() const {
  return _result ? _result->parameters : std::span<const double>();
}

std::span<const double> VKMIPGMBtoSmoothingOper::GetDeviations() const {
  return _result ? _result->deviations : std::span<const double>();
}

// Averages over the points; gaps between them do not count.
double VKMIPGMBtoSmoothingOper::GetMeanDeviation() const {
  const auto deviations = GetDeviations();
  if (deviations.empty()) return 0;
  return std::accumulate(deviations.begin(), deviations.end(), 0.0) / deviations.size();
}

// Returns the number of the point that is farthest off, the first among equals, or 0 without a
// result. If the curve strays farther within a gap, it is the point where that gap starts.
int VKMIPGMBtoSmoothingOper::GetMaxDeviation(double& deviation) const {
  deviation = 0;
  const auto deviations = GetDeviations();
  if (deviations.empty()) return 0;
  const auto largest = std::ranges::max_element(deviations);
  deviation = *largest;
  if (_result->largestGapDeviation > deviation) {
    deviation = _result->largestGapDeviation;
    return _result->largestGapStart + 1;
  }
  return static_cast<int>(largest - deviations.begin()) + 1;
}

// Gives the point nearest in parameter to each knot, plus both ends. For a knot at 0.5 and
// parameters 0, 0.4, 0.7, 1 that is point 2.
VKMRawCollint VKMIPGMBtoSmoothingOper::GetRetainedPoints() const {
  VKMRawCollint retained;
  if (!_result) return retained;
  const auto& points = _request.points;
  std::vector<int> numbers{1, static_cast<int>(points.size())};
  const vkm::NurbsCurveData& curve = _result->curve;
  for (const double knot : curve.GetBreaks(curve.GetRange())) {
    const auto& parameters = _result->parameters;
    const auto nearest =
        std::ranges::min_element(parameters, {}, [&](double t) { return std::abs(t - knot); });
    numbers.push_back(static_cast<int>(nearest - parameters.begin()) + 1);
  }
  // Several knots may share a nearest point, and `std::unique` drops only adjacent repeats.
  std::ranges::sort(numbers);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (const int number : numbers) retained.Append(number);
  return retained;
}

VKMRawCollint VKMIPGMBtoSmoothingOper::GetAutomaticTopology() const {
  VKMRawCollint corners;
  const auto& points = _request.points;
  if (points.size() < 2) return corners;

  // Points that coincide within the resolution are dropped, since a chord between them has no
  // reliable direction.
  std::vector<int> distinct{0};
  for (int i = 1; i < std::ssize(points); ++i)
    if (points[i].DistanceTo(points[distinct.back()]) > _factory.GetResolution())
      distinct.push_back(i);
  const int count = static_cast<int>(distinct.size());
  const int reach = std::clamp(count / kPointsPerReach, 1, kCornerReach);
  const auto pointAt = [&](int i) { return points[distinct[std::clamp(i, 0, count - 1)]]; };
  // The ends keep a turn of zero, which `IsCorner` reads when its reach passes them.
  std::vector<double> turns(count);
  for (int i = 1; i + 1 < count; ++i)
    turns[i] = (pointAt(i) - pointAt(i - reach)).GetAngleTo(pointAt(i + reach) - pointAt(i));

  // The first and last points always count as corners. Those between are given by their numbers in
  // the full list, not among the distinct points.
  corners.Append(1);
  for (int i = 1; i + 1 < count; ++i)
    if (IsCorner(turns, i, reach)) corners.Append(distinct[i] + 1);
  corners.Append(static_cast<int>(points.size()));
  return corners;
}

// Gives null unless both the factory and the points are there.
VKMIPGMBtoSmoothingOper* VKMPGMBtoCreateSmoothingOper(VKMGeoFactory* factory,
                                                      const VKMSoftwareConfiguration*,
                                                      const VKMMathSetOfPointsND* points) {
  return factory && points ? new VKMIPGMBtoSmoothingOper(*factory, points->GetPoints()) : nullptr;
}

VKMIPGMBtoSmoothingOperAdv* VKMPGMBtoCreateSmoothingOperAdv(VKMGeoFactory* factory,
                                                            const VKMTopData*,
                                                            const VKMMathSetOfPointsND* points,
                                                            bool) {
  return VKMPGMBtoCreateSmoothingOper(factory, nullptr, points);
}
