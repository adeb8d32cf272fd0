#include "platform/topology/VKMFace.h"

#include <cmath>

#include "platform/geometry/VKMSurface.h"
#include "platform/math/VKMTolerance.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/VKMLoop.h"
#include "platform/topology/polyhedral/VKMMeshSurface.h"

namespace {

vkm::FaceRegion FineRegionOf(const VKMFace& face) {
  return vkm::FaceRegion(face, face.GetTolerance().GetResolution());
}

}  // namespace

void VKMFace::SetSurface(VKMGeometry* surface) { ReplaceUse(_geometry, surface); }

VKMSurface* VKMFace::GetSurface(short* orientation) const {
  if (orientation) *orientation = vkm::kForward;
  const bool isExact = _geometry && _geometry->IsATypeOf(VKMSurface::kType);
  return isExact ? static_cast<VKMSurface*>(_geometry) : nullptr;
}

void VKMFace::AddLoop(VKMLoop* loop) { AddBoundary(loop); }

VKMLoop* VKMFace::GetLoop(int rank) const { return static_cast<VKMLoop*>(GetDomain(rank)); }

VKMSurLimits VKMFace::GetParamBox() const {
  return vkm::FaceRegion(*this, VKMMathInfinite).GetParamBox();
}

VKMMathVector VKMFace::EvalNormal(const VKMSurParam& param) const {
  const VKMSurface* surface = GetSurface();
  if (!surface) VKMError::Throw(VKMError("The face has no surface"));
  return surface->EvalNormal(param);
}

double VKMFace::CalcArea() const {
  if (const auto* mesh = dynamic_cast<const VKMMeshSurface*>(_geometry)) return mesh->CalcArea();
  const vkm::FaceRegion region(*this);
  double area = 0;
  for (const auto& [param, weight] : region.GetIntegrationRule()) {
    const vkm::SurfaceJet jet = region.GetSurface().Eval(param);
    area += weight * Cross(jet.du, jet.dv).Norm();
  }
  return std::abs(area);
}

VKMSurParam VKMFace::GetInnerParam() const { return FineRegionOf(*this).GetInnerParam(); }

VKMMathPoint VKMFace::GetInnerPoint() const {
  const VKMSurParam param = GetInnerParam();
  return GetSurface()->EvalPoint(param);
}

VKMMathBox VKMFace::GetBoundingBox() const {
  if (GetSurface()) return FineRegionOf(*this).GetBoundingBox();
  return _geometry ? _geometry->GetBoundingBox() : VKMMathBox();
}
