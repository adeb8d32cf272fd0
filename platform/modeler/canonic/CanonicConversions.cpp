/*
 * Recognises simple forms in sampled geometry. Both operators sample every smooth arc, find the
 * principal axes of the points, fit a candidate in that frame and accept it only if every sample
 * lies within the tolerance. Curves that are already canonic skip the fit and are copied. The
 * limits of a fitted result are measured from the samples, and it is oriented to run, or to face,
 * as the input does.
 */
#include "platform/modeler/canonic/CanonicConversions.h"

#include <algorithm>
#include <vector>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMEllipse.h"
#include "platform/geometry/VKMLine.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMath2x2Matrix.h"

namespace {

using Points = std::vector<VKMMathPoint>;

constexpr int kSamplesPerCurveArc = 32;
constexpr int kSamplesPerPatchSide = 12;

/// Evenly spaced parameters on every arc, so that no arc escapes however short it is.
std::vector<double> Samples(const VKMCrvLimits& range, const std::vector<double>& breaks,
                            int perArc) {
  std::vector<double> parameters;
  for (const VKMCrvLimits& arc : vkm::SplitAt(range, breaks)) {
    // The high end of an arc is left to the next one, so no point is repeated; the last is added
    // after the loop. Two arcs of 32 samples give 65 parameters.
    for (int i = 0; i < perArc; ++i) parameters.push_back(arc.At(1.0 * i / perArc));
  }
  parameters.push_back(range.GetHigh());
  return parameters;
}

VKMCrvLimits Extent(const Points& points, const VKMMathPoint& origin,
                    const VKMMathVector& direction) {
  // Signed distance along the direction, which must have unit length for the result to serve as
  // limits.
  const auto along = [&](const VKMMathPoint& point) { return Dot(point - origin, direction); };
  const auto [low, high] = std::ranges::minmax(points, {}, along);
  return {along(low), along(high)};
}

// The copy keeps the parametrisation but not the limits, which the caller must set.
VKMCurve* CopyOfCanonic(VKMGeoFactory& factory, const VKMCurve& curve) {
  if (const auto* line = dynamic_cast<const VKMLine*>(&curve)) {
    return factory.CreateLine(line->GetOrigin(), line->GetDirection());
  }
  if (const auto* circle = dynamic_cast<const VKMCircle*>(&curve)) {
    return factory.CreateCircle(circle->GetRadius(), circle->GetSupport());
  }
  if (const auto* ellipse = dynamic_cast<const VKMEllipse*>(&curve)) {
    return factory.CreateEllipse(ellipse->GetMajorRadius(), ellipse->GetMinorRadius(),
                                 ellipse->GetSupport());
  }
  return nullptr;
}

VKMCurve* LineThrough(VKMGeoFactory& factory, const Points& points, const vkm::PrincipalAxes& frame,
                      double tolerance) {
  const VKMMathVector& axis = frame.axes[0];
  // The cross product with a unit axis has the length of the distance from the axis.
  const auto isNear = [&](auto& p) { return Cross(p - frame.center, axis).Norm() <= tolerance; };
  if (!std::ranges::all_of(points, isNear)) return nullptr;
  // The sign of a principal axis is arbitrary, so the ends of the curve decide which way the line
  // runs.
  const VKMMathVector direction = Dot(points.back() - points.front(), axis) < 0 ? -axis : axis;
  VKMLine* line = factory.CreateLine(frame.center, direction);
  line->SetLimits(Extent(points, frame.center, direction));
  return line;
}

/// The centre of the least-squares circle of the squared distances, in a plane whose origin is the
/// points' centroid.
std::optional<VKMMathPoint> CircleCentre(const Points& points, const VKMMathPlane& plane) {
  VKMMathVector2D first, second, moment;
  for (const VKMMathPoint& point : points) {
    // Offsets from the centroid add up to zero, so the unknown radius drops out and two linear
    // equations for the centre remain.
    const VKMMathVector2D offset = plane.Project(point).AsVector();
    first += offset.x * offset;
    second += offset.y * offset;
    moment += offset.SquareNorm() / 2 * offset;
  }
  VKMMath2x2Matrix inverse;
  // Points on one straight line make the matrix singular and have no centre.
  if (VKMMath2x2Matrix(first.x, first.y, second.x, second.y).Inverse(inverse) != 0) {
    return std::nullopt;
  }
  return plane.EvalPoint(VKMMathPoint2D(inverse * moment));
}

VKMCurve* CircleThrough(VKMGeoFactory& factory, const Points& points,
                        const vkm::PrincipalAxes& frame, double tolerance) {
  const auto centre = CircleCentre(points, frame.Plane());
  if (!centre) return nullptr;
  const VKMMathPlane plane(*centre, frame.axes[0], frame.axes[1]);
  const auto spoke = [&](const VKMMathPoint& p) { return plane.Project(p).AsVector(); };

  double radius = 0;
  for (const VKMMathPoint& p : points)
    radius += spoke(p).Norm() / static_cast<double>(points.size());
  const auto isNear = [&](const VKMMathPoint& p) {
    // Combines the error in the plane with the one across it: 3 and 4 give a distance of 5.
    return std::hypot(spoke(p).Norm() - radius, plane.DistanceTo(p)) <= tolerance;
  };
  if (!std::ranges::all_of(points, isNear)) return nullptr;

  double angle = 0, least = 0, most = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Adding up small signed steps keeps count beyond half a turn, where a single angle would be
    // ambiguous. The extremes are kept as well as the sum, because a curve may turn back: a
    // quarter turn followed by an eighth back still needs limits covering the quarter.
    angle += spoke(points[i - 1]).GetSignedAngleTo(spoke(points[i]));
    least = std::min(least, angle);
    most = std::max(most, angle);
  }
  // The circle starts where the curve does, and runs the same way.
  const double sense = angle < 0 ? -1 : 1;
  const VKMMathVector2D start = spoke(points.front());
  const VKMMathPlane support(*centre, plane.EvalVector(start),
                             plane.EvalVector(sense * start.Perpendicular()));
  const VKMCrvLimits swept(sense * least, sense * most);
  // A curve that goes round more than once is covered by a single full circle.
  return factory.CreateCircle(radius, support, swept.GetLow(),
                              std::min(swept.GetHigh(), swept.GetLow() + VKM2PI));
}

}  // namespace

void VKMConvertCurveToCanonic::Run() {
  _result = nullptr;
  if (!_limits.IsFinite()) return;
  _result = CopyOfCanonic(*_factory, *_curve);
  // The copy has the same parameter as the input, so the given limits apply unchanged.
  if (_result) return _result->SetLimits(_limits);

  Points points;
  for (const double t : Samples(_limits, _curve->GetBreaks(_limits), kSamplesPerCurveArc)) {
    points.push_back(_curve->EvalPoint(t));
  }
  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxes(points);
  // Points that practically coincide define neither a line nor a circle, so the result stays null.
  if (frame.spreads[0] <= _factory->GetTolerance().GetSmallestLength()) return;
  // The line comes first because a nearly straight curve could also pass as a circle of huge
  // radius.
  _result = LineThrough(*_factory, points, frame, _tolerance);
  if (!_result) _result = CircleThrough(*_factory, points, frame, _tolerance);
}

void VKMSurfaceToCanonic::Run() {
  _result = nullptr;
  const auto samples = [&](int direction) {
    const VKMCrvLimits& range = _surface->GetLimits()[direction];
    return Samples(range, _surface->GetBreaks(direction, range), kSamplesPerPatchSide);
  };
  const std::vector<double> vs = samples(1);
  Points points;
  VKMMathVector area;
  for (const double u : samples(0)) {
    for (const double v : vs) {
      const vkm::SurfaceJet jet = _surface->Eval({u, v});
      points.push_back(jet.point);
      // The sum of the normals is used only for its sign, so that the plane can be turned to the
      // side the surface faces on the whole.
      area += Cross(jet.du, jet.dv);
    }
  }

  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxes(points);
  // Without spread along a second axis the points lie on a line, through which many planes pass.
  if (frame.spreads[1] <= _factory->GetTolerance().GetSmallestLength()) return;
  // Reversing one axis in the plane reverses its normal.
  const VKMMathVector second = Dot(area, frame.axes[2]) < 0 ? -frame.axes[1] : frame.axes[1];
  const VKMMathPlane plane(frame.center, frame.axes[0], second);
  const auto isNear = [&](const VKMMathPoint& p) { return plane.DistanceTo(p) <= _tolerance; };
  if (!std::ranges::all_of(points, isNear)) return;

  // A curved border bulges between two samples by far less than this share of the whole.
  constexpr double kMargin = 0.01;
  const auto cover = [&](const VKMMathVector& direction) {
    const VKMCrvLimits extent = Extent(points, frame.center, direction);
    // An extent from 0 to 10 becomes -0.1 to 10.1.
    return VKMCrvLimits(extent.At(-kMargin), extent.At(1 + kMargin));
  };
  _result = _factory->CreatePlane(plane);
  // The extents are measured from the same centre and axes that define the plane, so they are its
  // parameters directly.
  _result->SetLimits({cover(frame.axes[0]), cover(second)});
}
