#include "curves/onsupport/Construction.h"

#include <algorithm>
#include <string_view>

#include "curves/LineOfSight.h"
#include "curves/WireGauge.h"
#include "curves/onsupport/DriftedCurve.h"
#include "curves/onsupport/PointsToSmooth.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"

namespace vkm::onsupport {
namespace {

using Smoother = VKMIPGMBtoSmoothingOper;

/// A curve of two points may be straight, and would get no sample from the sag.
constexpr double kStepsBetweenTwoPoints = 20;
/// Along its box, a curve gets at most about this many steps, however fine the support.
constexpr double kMostSteps = 1e4;
/// A take-off run from a point off the support is at most this many times as long as the point's
/// distance from the support: a tangent to a convex support from twice its radius away is
/// sqrt(3) times as long.
constexpr double kTakeOffReach = 4;
/// In tolerances, how far apart the points of a wire are looked at for what hides them.
constexpr double kSightCheckSpacing = 2;
/// The length of a stretch of the wire is measured along this many chords.
constexpr int kLengthSteps = 32;

bool IsYes(const char* variable) {
  const char* const value = VKMGetEnv(variable);
  return value && std::string_view(value) == "yes";
}

bool IsOnlyDriftedCurveForced() {
  static const bool isForced = IsYes("CLD_ONLY_DRIFTED_CURVE");
  return isForced;
}

bool AreFreeEndTangentsKept() {
  static const bool areKept = IsYes("CLD_COS_TGT_EXT_SMOOTHING");
  return areKept;
}

bool IsFinite(const UserPoint& point) {
  return point.userPoint.IsFinite() && point.viewDirection.IsFinite() &&
         (!point.isTangentImposed || (point.tangentNorm * point.tangent).IsFinite()) &&
         (point.curvatureValue * point.curvatureVector).IsFinite();
}

void ProjectUserPoints(const Binding& binding, Sketch& sketch) {
  for (UserPoint& point : sketch.points) {
    const auto hit = binding.Project(point.userPoint, point.viewDirection);
    point.isOnSupport = hit && hit->point.DistanceTo(point.userPoint) <= sketch.tolerance3D;
    point.normal = point.isOnSupport ? hit->normal : VKMMathVector();
    point.supportPoint = point.isOnSupport && !point.isPassingThru ? hit->point : point.userPoint;
    point.position = point.supportPoint;
    point.curveTangent = point.tangent;
    point.smoothingIndex = 0;
    point.parameter = 0;
  }
}

std::optional<EdgePolyline> Discretize(const VKMBody& drifted, const Sketch& sketch) {
  if (drifted.GetAllEdges().size() != 1) return std::nullopt;
  const double diagonal = drifted.GetBoundingBox().GetDiagonal().Norm();
  // A curve that strays far beyond its support would otherwise take millions of the support's
  // steps.
  double step = std::min(sketch.step > 0 ? sketch.step : VKMMathInfinite,
                         kSampleSpacing * sketch.tolerance3D);
  step = std::max(step, diagonal / kMostSteps);
  if (sketch.points.size() == 2) step = std::min(diagonal / kStepsBetweenTwoPoints, step);
  VKMBodyTessellator tessellator(&drifted, sketch.sag, VKMPIBY4);
  if (step > 0) tessellator.SetStep(step);
  tessellator.Run();
  const EdgePolyline* const polyline = tessellator.GetEdge(drifted.GetAllEdges().front());
  return polyline ? std::optional(*polyline) : std::nullopt;
}

void ConstrainDerivatives(Smoother& smoother, const UserPoint& end) {
  if (end.isTangentImposed || (AreFreeEndTangentsKept() && end.isOnSupport)) {
    const VKMMathVector tangent = end.tangent.Normalized();
    smoother.SetConstraint(end.smoothingIndex, Smoother::kTangent, &tangent);
  }
  if (end.isCurvatureImposed) {
    smoother.SetConstraint(end.smoothingIndex, Smoother::kCurvature, nullptr, 0.0,
                           &end.curvatureVector, end.curvatureValue);
  }
}

/// Also gives each of the user's points the parameter that the smoothing chose for it.
ScopedGeometry<VKMBody> Smooth(VKMGeoFactory& factory, const VKMMathSetOfPointsND& set,
                               Sketch& sketch) {
  Smoother smoother(factory, set.GetPoints());
  smoother.SetTolerance(sketch.tolerance3D);
  smoother.SetMaxDegree(sketch.maxDegree);
  smoother.SetMaxArcs(sketch.maxArcs, sketch.maxDegree - 1);
  // A position replaces what its point had, and an inner point may coincide with an end.
  for (const UserPoint& point : sketch.points) {
    if (point.isPassingThru) smoother.SetConstraint(point.smoothingIndex, Smoother::kPosition);
  }
  ConstrainDerivatives(smoother, sketch.points.front());
  ConstrainDerivatives(smoother, sketch.points.back());
  if (smoother.Run() != 0) return {};

  for (UserPoint& point : sketch.points) {
    point.parameter = smoother.GetParameters()[point.smoothingIndex - 1];
  }
  return {&factory, smoother.GetResult()};
}

/// Whether the wire keeps near the points that it smooths and near the support. A take-off run
/// leaves the support on purpose: near a user point off the support, within `kTakeOffReach` times
/// its distance from the support, the wire may lie as far from the support as the point does.
bool IsFaithful(const Binding& binding, const VKMBody& wire, const VKMMathSetOfPointsND& set,
                const Sketch& sketch) {
  const double tolerance = sketch.tolerance3D;
  const double most = kMostWireDeviation * tolerance;
  struct Away {
    VKMMathPoint point;
    double distance;
  };
  std::vector<Away> aways;
  for (const UserPoint& point : sketch.points) {
    if (point.isOnSupport) continue;
    const auto distance = binding.DistanceTo(point.userPoint);
    if (!distance) return false;
    aways.push_back({point.userPoint, *distance});
  }
  const DistanceToSurface toSupport = [&](const VKMMathPoint& point) -> std::optional<double> {
    const auto distance = binding.DistanceTo(point);
    if (!distance) return std::nullopt;
    for (const Away& away : aways) {
      const bool isNear = point.DistanceTo(away.point) <= kTakeOffReach * away.distance + most;
      if (isNear && *distance <= away.distance + most) return 0.0;
    }
    return distance;
  };
  const auto deviation = WireDeviation(wire, set.GetPoints(), tolerance, toSupport);
  return deviation && *deviation <= most;
}

/// Whether a point of the wire lies behind what an eye looking along `along` sees, by more than the
/// wire may stray from the support in depth and along the line of sight.
bool IsHidden(const Binding& binding, const VKMMathPoint& point, const VKMMathVector& along,
              double tolerance) {
  const double most = kMostWireDeviation * tolerance;
  const auto seen = binding.FirstInSight(point, along, tolerance, VKMMathInfinite, true);
  const DistanceToSurface toSupport = [&](const VKMMathPoint& onSight) {
    return binding.DistanceTo(onSight);
  };
  return seen && IsHiddenBehind(point, seen->point, along.Normalized(), most, most, toSupport);
}

/// Whether the wire stays on what the user sees between each two points on the support that are
/// in sight from one side of their views, which have their parameters from the smoothing: past a
/// silhouette the smoothing may join the surfaces on either side of it over one that the user does
/// not see, near enough to it to pass for a curve on it. Points of the wire near the user's points
/// are not looked at.
bool IsInSight(const Binding& binding, const VKMCurve& curve, const Sketch& sketch) {
  const double tolerance = sketch.tolerance3D;
  const double nearEnd = kMostWireDeviation * tolerance;
  for (std::size_t i = 1; i < sketch.points.size(); ++i) {
    const UserPoint& start = sketch.points[i - 1];
    const UserPoint& end = sketch.points[i];
    bool areBothInSight = false;
    const int sense = SenseOfSpan(binding, start, end, tolerance, &areBothInSight);
    if (!areBothInSight) continue;
    const VKMMathVector startView = StartView(start, end);
    const double first = start.parameter;
    const double last = end.parameter;
    double length = 0;
    VKMMathPoint previous = curve.Eval(first).point;
    for (int k = 1; k <= kLengthSteps; ++k) {
      const VKMMathPoint next = curve.Eval(first + (last - first) * k / kLengthSteps).point;
      length += next.DistanceTo(std::exchange(previous, next));
    }
    const int steps = static_cast<int>(std::ceil(length / (kSightCheckSpacing * tolerance)));
    for (int k = 1; k < steps; ++k) {
      const double share = static_cast<double>(k) / steps;
      const VKMMathPoint point = curve.Eval(first + (last - first) * share).point;
      if (point.DistanceTo(start.supportPoint) <= nearEnd ||
          point.DistanceTo(end.supportPoint) <= nearEnd) {
        continue;
      }
      const VKMMathVector along = sense * Lerp(startView, end.viewDirection, share);
      if (IsHidden(binding, point, along, tolerance)) return false;
    }
  }
  return true;
}

void MapUserPoints(const VKMEdge& edge, std::vector<UserPoint>& points) {
  const VKMCurve& curve = *edge.GetCurve();
  const CurveDistance distance(curve, edge.GetLimits());
  for (UserPoint& point : points) {
    MapOnCurve(point, curve, distance.To(point.supportPoint, point.parameter).parameter);
  }
}

ScopedGeometry<VKMBody> BuildWire(const Binding& binding, Sketch& sketch) {
  VKMGeoFactory& factory = binding.GetFactory();
  AdjustMarkedTangents(sketch);
  ScopedGeometry<VKMBody> drifted = BuildDriftedCurve(factory, sketch);
  if (!drifted || sketch.isOnlyDriftedCurve || IsOnlyDriftedCurveForced()) return drifted;

  const auto polyline = Discretize(*drifted, sketch);
  if (!polyline) return {};
  const auto set = SetOfPointsToSmooth(binding, *polyline, sketch.points, sketch.tolerance3D);
  if (!set) return {};
  ScopedGeometry<VKMBody> smoothed = Smooth(factory, *set, sketch);
  if (!smoothed || smoothed->GetAllEdges().size() != 1) return {};
  if (!IsFaithful(binding, *smoothed, *set, sketch)) return {};
  const VKMEdge& edge = *smoothed->GetAllEdges().front();
  if (!IsInSight(binding, *edge.GetCurve(), sketch)) return {};
  MapUserPoints(edge, sketch.points);
  return smoothed;
}

}  // namespace

ScopedGeometry<VKMBody> BuildCurve(const Binding& binding, Sketch& sketch) {
  if (!std::ranges::all_of(sketch.points, IsFinite)) return {};
  ProjectUserPoints(binding, sketch);
  if (sketch.points.size() < 2) return {&binding.GetFactory(), binding.GetFactory().CreateBody()};
  try {
    return BuildWire(binding, sketch);
  } catch (const VKMError&) {
    return {};
  }
}

}  // namespace vkm::onsupport
