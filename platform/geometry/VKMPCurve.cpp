/*
 * Evaluates a curve on a surface by composing two maps: the trace gives (u, v) at a parameter, and
 * the surface gives the point and derivatives there. Period, breaks and corners start from the
 * trace, and a surface with knots adds the places where a straight trace crosses them. Lines and
 * circles on planes differ only in how they build and clone their trace and limits. The factory
 * calls return null for a null surface before any p-curve is made.
 */
#include "platform/geometry/VKMPCurve.h"

#include "platform/geometry/GeometryCloner.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/internal/Require.h"
#include "platform/model/VKMGeoFactory.h"

using vkm::AsParametric;
using vkm::Require;
using vkm::ToTracePoint;

namespace {

const VKMMathPlane* PlaneOf(const VKMSurface& surface) {
  return surface.IsATypeOf(VKMPlane::kType) ? &static_cast<const VKMPlane&>(surface).GetPlane()
                                            : nullptr;
}

// Dividing by the distance makes the parameter a length: from (0, 0) to (3, 4) the velocity is
// (0.6, 0.8). Equal points are refused first because they leave no direction to normalize.
vkm::LinearCurve UnitSpeedTrace(const VKMSurParam& start, const VKMSurParam& end) {
  Require(start != end, "A line needs two distinct points.");
  return {ToTracePoint(start), (ToTracePoint(end) - ToTracePoint(start)).Normalized()};
}

vkm::ConicCurve CircularTrace(double radius, const VKMSurParam& center) {
  Require(radius > 0, "A circle needs a positive radius.");
  return {ToTracePoint(center), {radius, 0, 0}, {0, radius, 0}};
}

/// Adds where a straight trace crosses the surface's knot lines of at least some multiplicity.
std::vector<double> WithKnotCrossings(std::vector<double> joints, const vkm::PlainCurve& trace,
                                      const VKMSurface& surface, const VKMCrvLimits& within,
                                      bool creasesOnly) {
  const auto* line = std::get_if<vkm::LinearCurve>(&trace);
  if (!line || !surface.GetKnotVector(0)) return joints;
  // Scales with the span, so that long and short parameter ranges treat near-equal joints alike.
  const double margin = vkm::kNumericalEpsilon * within.GetSpan();
  for (const int d : {0, 1}) {
    const VKMKnotVector& knots = *surface.GetKnotVector(d);
    const VKMCrvLimits swept(line->EvalPoint(within.GetLow())[d],
                             line->EvalPoint(within.GetHigh())[d]);
    // A trace that hardly moves in this direction runs along its knot lines, not across them. Its
    // velocity here may also be zero, by which the step below would divide.
    if (swept.GetSpan() <= vkm::kNumericalEpsilon * knots.GetRange().GetSpan()) continue;
    // A knot repeated as often as the degree can leave a crease, so corners in a cubic direction
    // need multiplicity 3, while breaks take every knot.
    for (const double knot : knots.KnotsInside(swept, creasesOnly ? knots.GetDegree() : 1)) {
      // Solves origin + t * velocity = knot: origin 1, velocity 2 and knot 4 give t = 1.5.
      const double t = (knot - line->origin[d]) / line->velocity[d];
      if (t > within.GetLow() + margin && t < within.GetHigh() - margin) joints.push_back(t);
    }
  }
  // The two directions append one after the other, and `std::unique` compares only neighbours. A
  // trace that meets a knot of u and a knot of v at the same t keeps one joint.
  std::ranges::sort(joints);
  const auto same = [&](double a, double b) { return b - a <= margin; };
  joints.erase(std::unique(joints.begin(), joints.end(), same), joints.end());
  return joints;
}

}  // namespace

VKMPCurve::VKMPCurve(VKMSurface& surface, vkm::PlainCurve trace, const VKMCrvLimits& limits)
    : VKMCurve(limits), _surface(&surface), _trace(std::move(trace)) {
  // Evaluates at the low limit only. It runs before `Use`, so a trace that is refused here
  // registers no use of the surface.
  const vkm::CurveJet start = EvalTrace(limits.GetLow());
  Require(start.point.IsFinite() && start.first.IsFinite(), "A p-curve's trace is not finite.");
  Use(_surface);
}

// The chain rule. The second derivative has the surface's slopes times the trace's acceleration,
// plus the surface's curvature terms times products of the trace's velocity; for a straight trace
// only the latter remain.
vkm::CurveJet VKMPCurve::Eval(double t) const {
  const vkm::CurveJet trace = EvalTrace(t);
  const vkm::SurfaceJet jet = _surface->Eval(vkm::ToSurParam(trace.point));
  const double du = trace.first.x;
  const double dv = trace.first.y;
  return {jet.point, du * jet.du + dv * jet.dv,
          trace.second.x * jet.du + trace.second.y * jet.dv + du * du * jet.duu +
              2 * du * dv * jet.duv + dv * dv * jet.dvv};
}

VKMMathPoint VKMPCurve::EvalPoint(double t) const { return _surface->EvalPoint(EvalSurParam(t)); }

// The surface's own period plays no part, even for a trace that runs right round it.
double VKMPCurve::GetPeriod() const { return AsParametric(_trace).GetPeriod(); }

std::vector<double> VKMPCurve::GetBreaks(const VKMCrvLimits& within) const {
  return WithKnotCrossings(AsParametric(_trace).GetBreaks(within), _trace, *_surface, within,
                           false);
}

std::vector<double> VKMPCurve::GetCorners(const VKMCrvLimits& within) const {
  return WithKnotCrossings(AsParametric(_trace).GetCorners(within), _trace, *_surface, within,
                           true);
}

// Null means that no constant speed is known, not that the speed varies: a slanted line on a
// cylinder gets null too.
std::optional<double> VKMPCurve::GetConstantSpeed() const {
  if (PlaneOf(*_surface)) return AsParametric(_trace).GetConstantSpeed();
  // The parameter lines of the other analytic surfaces are lines and circles.
  const auto* line = std::get_if<vkm::LinearCurve>(&_trace);
  // With one velocity component exactly zero, the curve follows a parameter line, so its speed at
  // the start holds everywhere.
  if (line && _surface->GetAnalyticSurface() && (line->velocity.x == 0 || line->velocity.y == 0))
    return EvalFirstDeriv(GetStartLimit()).Norm();
  return std::nullopt;
}

std::optional<vkm::PlainCurve> VKMPCurve::GetPlainCurve() const {
  const VKMMathPlane* plane = PlaneOf(*_surface);
  if (!plane) return std::nullopt;
  return vkm::LiftFromPlane(_trace, *plane);
}

// The copy lies on the image of the surface, so it never refers back to the original's surface.
VKMCurve* VKMPCurve::Clone(vkm::GeometryCloner& cloner) const {
  return new VKMPCurve(*cloner.ImageOf(_surface), _trace, GetLimits());
}

VKMPLine::VKMPLine(VKMPlane& plane, const VKMSurParam& start, const VKMSurParam& end)
    : VKMPCurve(plane, UnitSpeedTrace(start, end),
                {0, ToTracePoint(start).DistanceTo(ToTracePoint(end))}) {}

// Copies the trace and limits through the private constructor. Rebuilding from two end points
// would reset the limits to start at 0.
VKMCurve* VKMPLine::Clone(vkm::GeometryCloner& cloner) const {
  return new VKMPLine(*cloner.ImageOf(GetSurface()), *this);
}

VKMPCircle::VKMPCircle(VKMPlane& plane, double radius, const VKMSurParam& center,
                       const VKMCrvLimits& limits)
    : VKMPCurve(plane, CircularTrace(radius, center), limits) {}

VKMCurve* VKMPCircle::Clone(vkm::GeometryCloner& cloner) const {
  return new VKMPCircle(*cloner.ImageOf(GetSurface()), *this);
}

VKMPCurve* VKMGeoFactory::CreatePCurve(VKMSurface* surface, const vkm::PlainCurve& trace,
                                       const VKMCrvLimits& limits) {
  return surface ? Adopt(new VKMPCurve(*surface, trace, limits)) : nullptr;
}

// Makes the general kind even on a plane. The caller's limits set the parameter range, so unlike
// in `CreatePLine` the parameter need not be length.
VKMPCurve* VKMGeoFactory::CreatePCurve(VKMSurface* surface, const VKMSurParam& start,
                                       const VKMSurParam& end, const VKMCrvLimits& limits) {
  return CreatePCurve(
      surface, vkm::LinearCurve::Through(ToTracePoint(start), ToTracePoint(end), limits), limits);
}

VKMPLine* VKMGeoFactory::CreatePLine(VKMPlane* plane, const VKMSurParam& start,
                                     const VKMSurParam& end) {
  return plane ? Adopt(new VKMPLine(*plane, start, end)) : nullptr;
}

// The angles are in radians and become the limits. A null plane returns null before the radius is
// tested.
VKMPCircle* VKMGeoFactory::CreatePCircle(VKMPlane* plane, double radius, const VKMSurParam& center,
                                         double startAngle, double endAngle) {
  return plane ? Adopt(new VKMPCircle(*plane, radius, center, {startAngle, endAngle})) : nullptr;
}
