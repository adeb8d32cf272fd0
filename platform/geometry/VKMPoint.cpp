/*
 * Gives each kind of point its box, its clone and its creation call. Positions on curves are
 * evaluated on demand, so they follow the curve, and a macro point takes its position from the
 * first point it gathered. Clones refer to the cloner's images of what the original uses.
 */
#include "platform/geometry/VKMPoint.h"

#include "platform/geometry/GeometryCloner.h"
#include "platform/geometry/internal/Require.h"
#include "platform/model/VKMGeoFactory.h"

VKMMathBox VKMPoint::GetBoundingBox() const {
  const VKMMathPoint position = GetMathPoint();
  return {position, position};
}

VKMPoint* VKMCartesianPoint::Clone(vkm::GeometryCloner&) const {
  return new VKMCartesianPoint(_position);
}

VKMPoint* VKMPointOnCurve::Clone(vkm::GeometryCloner& cloner) const {
  return new VKMPointOnCurve(*cloner.ImageOf(_curve), _param);
}

VKMPoint* VKMPointOnEdgeCurve::Clone(vkm::GeometryCloner& cloner) const {
  return new VKMPointOnEdgeCurve(*cloner.ImageOf(GetEdgeCurve()), GetParam());
}

// Refusing macro points keeps the gathering one level deep, so no macro point can contain itself.
// The order matters, as the first point appended gives the position.
void VKMMacroPoint::Append(VKMPoint* point) {
  if (!point || point->IsATypeOf(kType) || std::ranges::count(_points, point) > 0) return;
  _points.push_back(point);
  Use(point);
}

VKMMathPoint VKMMacroPoint::GetMathPoint() const {
  return _points.empty() ? VKMMathPoint() : _points.front()->GetMathPoint();
}

// Without this test the base would box the origin, which `GetMathPoint` returns when there are no
// points.
VKMMathBox VKMMacroPoint::GetBoundingBox() const {
  return _points.empty() ? VKMMathBox() : VKMPoint::GetBoundingBox();
}

// All images are made before the copy, so an error while making one leaves no half-filled copy
// behind. `Append` then keeps their order and registers each use.
VKMPoint* VKMMacroPoint::Clone(vkm::GeometryCloner& cloner) const {
  std::vector<VKMPoint*> images;
  for (const VKMPoint* point : _points) images.push_back(cloner.ImageOf(point));
  auto* copy = new VKMMacroPoint;
  for (VKMPoint* image : images) copy->Append(image);
  return copy;
}

VKMCartesianPoint* VKMGeoFactory::CreateCartesianPoint(const VKMMathPoint& position) {
  vkm::Require(position.IsFinite(), "A point is not finite.");
  return Adopt(new VKMCartesianPoint(position));
}

// The parameter is tested before the curve, so a parameter that is not finite raises an error even
// when the curve is null.
VKMPointOnCurve* VKMGeoFactory::CreatePointOnCurve(VKMCurve* curve, const VKMCrvParam& param) {
  vkm::Require(std::isfinite(param.GetParam()), "A parameter is not finite.");
  return curve ? Adopt(new VKMPointOnCurve(*curve, param)) : nullptr;
}

VKMPointOnEdgeCurve* VKMGeoFactory::CreatePointOnEdgeCurve(VKMEdgeCurve* curve,
                                                           const VKMCrvParam& param) {
  vkm::Require(std::isfinite(param.GetParam()), "A parameter is not finite.");
  return curve ? Adopt(new VKMPointOnEdgeCurve(*curve, param)) : nullptr;
}

VKMMacroPoint* VKMGeoFactory::CreateMacroPoint() { return Adopt(new VKMMacroPoint); }
