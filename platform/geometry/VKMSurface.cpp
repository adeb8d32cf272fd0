// The surface base and its kinds.

#include "platform/geometry/VKMSurface.h"

#include "platform/geometry/GeometryCloner.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/internal/Require.h"
#include "platform/geometry/measure/TightBox.h"
#include "platform/model/VKMGeoFactory.h"

VKMSurface::VKMSurface(const VKMSurLimits& limits) : _limits(limits), _maxLimits(limits) {}

// Stores the limits first and then settles each direction against its maximum. Nothing changes
// when the finiteness test fails, as it comes before the first assignment.
void VKMSurface::SetLimits(const VKMSurLimits& limits) {
  vkm::Require(limits.IsFinite(), "The limits of a surface are not finite.");
  _limits = limits;
  for (const int direction : {0, 1}) {
    const double low = limits[direction].GetLow();
    const double high = limits[direction].GetHigh();
    VKMCrvLimits& most = _maxLimits[direction];
    if (most.Contains(low) && most.Contains(high)) continue;
    // The maximum restarts at the new low end and covers at least one period: with period 10 and
    // maximum 0..10, limits 8..12 make it 8..18. This case comes first, so it also serves periodic
    // surfaces that are analytic.
    if (const double period = GetPeriod(direction); period > 0)
      most = {low, std::max(high, low + period)};
    else if (GetAnalyticSurface())
      most = {std::min(low, most.GetLow()), std::max(high, most.GetHigh())};
    else
      _limits[direction] = {most.Clamp(low), most.Clamp(high)};
  }
}

VKMMathBox VKMSurface::GetBoundingBox() const { return vkm::TightBox(*this, _limits); }

VKMElementarySurface::VKMElementarySurface(const vkm::AnalyticSurface& shape, double size)
    : VKMSurface(shape.GetNaturalLimits(size)), _shape(shape) {}

// Rebuilds the same kind from its frame and dimensions. The new surface starts with the natural
// limits for the model size; the current limits are not passed on here.
VKMSurface* VKMElementarySurface::Clone(vkm::GeometryCloner&) const {
  using Kind = vkm::AnalyticSurface::Kind;
  const VKMMathPlane& frame = _shape.GetFrame();
  const double size = GetTolerance().GetModelSize();
  switch (_shape.GetKind()) {
    case Kind::Plane:
      return new VKMPlane(frame, size);
    case Kind::Cylinder:
      return new VKMCylinder(frame, _shape.GetRadius(), size);
    case Kind::Cone:
      return new VKMCone(frame, _shape.GetRadius(), _shape.GetHalfAngle(), size);
    case Kind::Sphere:
      return new VKMSphere(frame, _shape.GetRadius(), size);
    // Leaves the switch for the return below it, so that every path returns a surface.
    case Kind::Torus:
      break;
  }
  return new VKMTorus(frame, _shape.GetRadius(), _shape.GetMinorRadius(), size);
}

// The order matters: `SetLimits` asks the new shape for its period and cuts back to the new
// maximum. If the knots shrink from 0..1 to 0..0.5, current limits 0.2..0.8 become 0.2..0.5. The
// copy keeps the argument apart from `_limits`, which `SetLimits` writes.
void VKMNurbsSurface::SetShape(const vkm::NurbsSurfaceData& shape) {
  _shape = shape;
  SetMaxLimits(shape.GetRange());
  SetLimits(VKMSurLimits(GetLimits()));
}

VKMSurface* VKMNurbsSurface::Clone(vkm::GeometryCloner&) const {
  return new VKMNurbsSurface(_shape);
}

// The model size stands in for an extent, since a plane has no natural end.
VKMPlane* VKMGeoFactory::CreatePlane(const VKMMathPlane& plane) {
  return Adopt(new VKMPlane(plane, GetTolerance().GetModelSize()));
}

VKMCylinder* VKMGeoFactory::CreateCylinder(const VKMMathPlane& frame, double radius) {
  return Adopt(new VKMCylinder(frame, radius, GetTolerance().GetModelSize()));
}

VKMCone* VKMGeoFactory::CreateCone(const VKMMathPlane& frame, double radius, double halfAngle) {
  return Adopt(new VKMCone(frame, radius, halfAngle, GetTolerance().GetModelSize()));
}

VKMSphere* VKMGeoFactory::CreateSphere(const VKMMathPlane& frame, double radius) {
  return Adopt(new VKMSphere(frame, radius, GetTolerance().GetModelSize()));
}

VKMTorus* VKMGeoFactory::CreateTorus(const VKMMathPlane& frame, double majorRadius,
                                     double minorRadius) {
  return Adopt(new VKMTorus(frame, majorRadius, minorRadius, GetTolerance().GetModelSize()));
}

// Needs no model size, because the knots bound the surface.
VKMNurbsSurface* VKMGeoFactory::CreateNurbsSurface(const vkm::NurbsSurfaceData& shape) {
  return Adopt(new VKMNurbsSurface(shape));
}
