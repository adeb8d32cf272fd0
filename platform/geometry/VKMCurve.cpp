// The curve base, and the kinds that are a plain curve and nothing more.

#include "platform/geometry/VKMCurve.h"

#include "platform/geometry/GeometryCloner.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMEllipse.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/internal/Require.h"
#include "platform/geometry/measure/TightBox.h"
#include "platform/model/VKMGeoFactory.h"

using vkm::Require;

namespace {

// Checks and builds a conic's shape while the constructors still initialize their base. The radii
// become the lengths of the axis vectors: 3 and 2 give three times the first direction and twice
// the second. A NaN radius fails the comparison with 0, and an infinite one makes the sum
// infinite.
vkm::ConicCurve ConicOn(const VKMMathPlane& support, double firstRadius, double secondRadius) {
  Require(firstRadius > 0 && secondRadius > 0 && std::isfinite(firstRadius + secondRadius) &&
              support.GetOrigin().IsFinite(),
          "A conic needs a finite centre and positive radii.");
  return {support.GetOrigin(), firstRadius * support.GetFirstDirection(),
          secondRadius * support.GetSecondDirection()};
}

}  // namespace

// Goes through `SetLimits`, so that a new curve obeys the same rule as a changed one.
VKMCurve::VKMCurve(const VKMCrvLimits& limits) { SetLimits(limits); }

void VKMCurve::SetLimits(const VKMCrvLimits& limits) {
  // The span is what gets tested, so finite ends can fail as well: -1e308 to 1e308 overflows to an
  // infinite span.
  Require(limits.IsFinite(), "The limits of a curve are not finite.");
  _limits = limits;
}

VKMMathBox VKMCurve::GetBoundingBox() const { return vkm::TightBox(*this, _limits); }

// The unit direction makes the parameter a length. The check looks at the direction as given,
// after the shape is built; raising here abandons the line.
VKMLine::VKMLine(const VKMMathPoint& origin, const VKMMathVector& direction,
                 const VKMCrvLimits& limits)
    : CurveOfShape({origin, direction.Normalized()}, limits) {
  Require(origin.IsFinite() && direction.IsFinite() && !direction.IsZero(),
          "A line needs a finite origin and a direction.");
}

// A line refers to no other geometry, so the cloner is not needed.
VKMCurve* VKMLine::Clone(vkm::GeometryCloner&) const {
  return new VKMLine(GetOrigin(), GetDirection(), GetLimits());
}

VKMCircle::VKMCircle(double radius, const VKMMathPlane& support, const VKMCrvLimits& limits)
    : CurveOfShape(ConicOn(support, radius, radius), limits), _support(support), _radius(radius) {}

VKMCurve* VKMCircle::Clone(vkm::GeometryCloner&) const {
  return new VKMCircle(_radius, _support, GetLimits());
}

VKMEllipse::VKMEllipse(double majorRadius, double minorRadius, const VKMMathPlane& support,
                       const VKMCrvLimits& limits)
    : CurveOfShape(ConicOn(support, majorRadius, minorRadius), limits),
      _support(support),
      _majorRadius(majorRadius),
      _minorRadius(minorRadius) {}

VKMCurve* VKMEllipse::Clone(vkm::GeometryCloner&) const {
  return new VKMEllipse(_majorRadius, _minorRadius, _support, GetLimits());
}

// Only the shape is handed over; limits changed by `SetLimits` reach the image when
// `GeometryCloner::Image` copies them afterwards.
VKMCurve* VKMNurbsCurve::Clone(vkm::GeometryCloner&) const { return new VKMNurbsCurve(GetShape()); }

// The parameter is 0 at `start` and the distance at `end`: from (0, 0, 0) to (3, 4, 0) the limits
// are 0 and 5. Equal points give a zero direction, which the constructor rejects with a
// `VKMError`.
VKMLine* VKMGeoFactory::CreateLine(const VKMMathPoint& start, const VKMMathPoint& end) {
  return Adopt(new VKMLine(start, end - start, {0, start.DistanceTo(end)}));
}

// The origin lies in the middle of the limits, one model size from either end.
VKMLine* VKMGeoFactory::CreateLine(const VKMMathPoint& origin, const VKMMathVector& direction) {
  const double size = GetTolerance().GetModelSize();
  return Adopt(new VKMLine(origin, direction, {-size, size}));
}

// The limits sort the angles, so 3 and 1 give the arc from 1 to 3, not the rest of the circle. An
// arc across angle 0 needs an end above 2 pi, such as 3 pi / 2 to 5 pi / 2.
VKMCircle* VKMGeoFactory::CreateCircle(double radius, const VKMMathPlane& support,
                                       double startAngle, double endAngle) {
  return Adopt(new VKMCircle(radius, support, {startAngle, endAngle}));
}

VKMEllipse* VKMGeoFactory::CreateEllipse(double majorRadius, double minorRadius,
                                         const VKMMathPlane& support, double startAngle,
                                         double endAngle) {
  return Adopt(new VKMEllipse(majorRadius, minorRadius, support, {startAngle, endAngle}));
}

VKMNurbsCurve* VKMGeoFactory::CreateNurbsCurve(const vkm::NurbsCurveData& shape) {
  return Adopt(new VKMNurbsCurve(shape));
}

// The poles and weights are copied into vectors, so the caller's arrays need not outlive the call.
VKMNurbsCurve* VKMGeoFactory::CreateNurbsCurve(const VKMKnotVector& knots,
                                               std::span<const VKMMathPoint> poles,
                                               std::span<const double> weights) {
  return CreateNurbsCurve(vkm::NurbsCurveData(knots, std::vector(poles.begin(), poles.end()),
                                              std::vector(weights.begin(), weights.end())));
}
