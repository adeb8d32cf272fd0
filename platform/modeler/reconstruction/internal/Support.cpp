/*
 * Holds an analytic or NURBS surface as a value that points can be projected onto and that can be
 * turned into a factory surface at the end. Recognised forms and existing surfaces are first
 * converted to one of these two shapes. Snapped takes the feet of a point on several such surfaces
 * and moves it step by step to where they meet.
 */
#include "platform/modeler/reconstruction/internal/Support.h"

#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/meshops/recognition/VKMPolyGeometricForm.h"
#include "platform/model/VKMGeoFactory.h"

namespace vkm {

std::optional<AnalyticSurface> SurfaceOfForm(const VKMPolyGeometricForm& form,
                                             const VKMMathVector& sphereAxis) {
  VKMMathPoint center;
  VKMMathVector axis;
  double radius = 0;
  double smallRadius = 0;
  switch (form.GetType()) {
    case VKMPolyGeometricForm::Plane:
      form.GetPlaneParameters(center, axis);
      return AnalyticSurface::Plane({center, axis});
    case VKMPolyGeometricForm::Cylinder:
      form.GetCylinderParameters(center, axis, radius);
      return AnalyticSurface::Cylinder({center, axis}, radius);
    case VKMPolyGeometricForm::Cone: {
      VKMMathPoint smallCenter;
      form.GetConeParameters(center, smallCenter, axis, radius, smallRadius);
      const double halfAngle = std::atan2(radius - smallRadius, center.DistanceTo(smallCenter));
      // A radius of 3 that narrows to 1 over a distance of 2 gives atan2(2, 2), which is 45
      // degrees. Equal radii give 0 and coincident centres 90 degrees, neither of them a cone. The
      // negated test also turns away NaN.
      if (!(halfAngle > 0 && halfAngle < VKMPIBY2)) return std::nullopt;
      return AnalyticSurface::Cone({center, axis}, radius, halfAngle);
    }
    case VKMPolyGeometricForm::Sphere:
      form.GetSphereParameters(center, radius);
      return AnalyticSurface::Sphere({center, sphereAxis}, radius);
    case VKMPolyGeometricForm::Torus:
      form.GetTorusParameters(center, axis, radius, smallRadius);
      return AnalyticSurface::Torus({center, axis}, radius, smallRadius);
    default:
      return std::nullopt;
  }
}

double ApexOf(const AnalyticSurface& cone) {
  // v runs along the slope, so the radius changes by sin(halfAngle) per unit of v: radius 1 at 30
  // degrees closes at v = -2. A negative half angle puts the apex at a positive v.
  return -cone.GetRadius() / std::sin(cone.GetHalfAngle());
}

// The distance search is built on the copy, which keeps its address when a Support is moved, and
// not on the caller's `shape`. This needs `_shape` to be declared before `_distance`.
Support::Support(const NurbsSurfaceData& shape)
    : _shape(std::make_unique<NurbsSurfaceData>(shape)),
      _distance(std::in_place, *_shape, shape.GetRange()) {}

std::optional<Support> Support::Of(const VKMSurface* surface) {
  if (surface && surface->GetAnalyticSurface()) return Support(*surface->GetAnalyticSurface());
  if (const auto* nurbs = dynamic_cast<const VKMNurbsSurface*>(surface)) {
    return Support(nurbs->GetShape());
  }
  return std::nullopt;
}

const AnalyticSurface* Support::As(AnalyticSurface::Kind kind) const {
  const AnalyticSurface* analytic = _shape->GetAnalyticSurface();
  return analytic && analytic->GetKind() == kind ? analytic : nullptr;
}

std::optional<VKMMathPoint> Support::ApexNear(const VKMMathPoint& point, double distance) const {
  const AnalyticSurface* cone = As(AnalyticSurface::Kind::Cone);
  if (!cone) return std::nullopt;
  const VKMMathPoint apex = cone->EvalPoint({0, ApexOf(*cone)});
  return apex.DistanceTo(point) <= distance ? std::optional(apex) : std::nullopt;
}

Support::Foot Support::FootOf(const VKMMathPoint& point,
                              const std::optional<VKMSurParam>& near) const {
  // When the search on a NURBS finds nothing, this parameter stays and the foot is evaluated
  // there.
  VKMSurParam param = near.value_or(VKMSurParam());
  if (const AnalyticSurface* analytic = _shape->GetAnalyticSurface()) {
    param = analytic->Project(point, param);
  } else if (const auto foot = near ? _distance->Refine(point, *near) : _distance->Nearest(point)) {
    param = foot->parameter;
  }
  return {param, _shape->EvalPoint(param), _shape->EvalNormal(param)};
}

VKMSurface* Support::Create(VKMGeoFactory& factory) const {
  const AnalyticSurface* shape = _shape->GetAnalyticSurface();
  // A shape that is not analytic came in through the NURBS constructor, so the cast holds.
  if (!shape) return factory.CreateNurbsSurface(static_cast<const NurbsSurfaceData&>(*_shape));
  switch (shape->GetKind()) {
    case AnalyticSurface::Kind::Plane:
      return factory.CreatePlane(shape->GetFrame());
    case AnalyticSurface::Kind::Cylinder:
      return factory.CreateCylinder(shape->GetFrame(), shape->GetRadius());
    case AnalyticSurface::Kind::Cone:
      return factory.CreateCone(shape->GetFrame(), shape->GetRadius(), shape->GetHalfAngle());
    case AnalyticSurface::Kind::Sphere:
      return factory.CreateSphere(shape->GetFrame(), shape->GetRadius());
    case AnalyticSurface::Kind::Torus:
      break;
  }
  return factory.CreateTorus(shape->GetFrame(), shape->GetRadius(), shape->GetMinorRadius());
}

VKMMathPoint Snapped(const VKMMathPoint& point, std::span<const Support* const> supports,
                     double reach) {
  // Damped Gauss-Newton steps. Together they leave 1e-4 of the way where two surfaces cross at 10
  // degrees, and nothing from 30 degrees on.
  constexpr int kSteps = 10;
  // In a direction of stiffness s, a step leaves 0.01 / (s + 0.01) of the way. Two normals 10
  // degrees apart have s = 1 - cos(10°) = 0.015 in their weak direction, which leaves 0.4 per step
  // and 1e-4 after ten. Where s is 0 there is no pull either, so the point stays put along the
  // surfaces.
  constexpr double kDamping = 0.01;
  constexpr double kApexInReaches = 0.01;

  // A cone has no tangent plane at its apex to lead the point there.
  for (const Support* support : supports) {
    if (const auto apex = support->ApexNear(point, kApexInReaches * reach)) return *apex;
  }

  VKMMathPoint moved = point;
  std::vector<std::optional<VKMSurParam>> params(supports.size());
  for (int step = 0; step < kSteps; ++step) {
    VKMMath3x3Matrix stiffness(kDamping);
    VKMMathVector pull;
    for (std::size_t i = 0; i < supports.size(); ++i) {
      const Support::Foot foot = supports[i]->FootOf(moved, params[i]);
      // The next step refines from this foot, which spares a NURBS another full search.
      params[i] = foot.param;
      stiffness += VKMMath3x3Matrix::OuterProduct(foot.normal, foot.normal);
      pull += Dot(foot.point - moved, foot.normal) * foot.normal;
    }
    VKMMath3x3Matrix compliance;
    if (stiffness.Inverse(compliance) != 0) return point;
    moved += compliance * pull;
  }
  const double distance = point.DistanceTo(moved);
  // A move of 4 with a reach of 1 is cut to a quarter. Shortening the move instead of refusing it
  // keeps the result continuous as the distance passes `reach`.
  return distance <= reach ? moved : point + (moved - point) * (reach / distance);
}

}  // namespace vkm
