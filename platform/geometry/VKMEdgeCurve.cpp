/*
 * Builds edge curves from lists of curves and copies them. The factory tests a list first and
 * answers null for a bad one, while the constructor raises for the same list.
 */
#include "platform/geometry/VKMEdgeCurve.h"

#include "platform/geometry/GeometryCloner.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/internal/Require.h"
#include "platform/model/VKMGeoFactory.h"

namespace {

bool AreAllSet(std::span<VKMCurve* const> curves) {
  return !curves.empty() && std::ranges::count(curves, nullptr) == 0;
}

// Runs before the members exist, so the list is checked here, ahead of `front()`.
const VKMCrvLimits& LimitsOfFirst(std::span<VKMCurve* const> curves) {
  vkm::Require(AreAllSet(curves), "An edge curve needs its curves.");
  return curves.front()->GetLimits();
}

// Keeps the order, so that the image of the designated curve is designated in turn.
std::vector<VKMCurve*> ImagesOf(std::span<VKMCurve* const> curves, vkm::GeometryCloner& cloner) {
  std::vector<VKMCurve*> images;
  for (const VKMCurve* curve : curves) images.push_back(cloner.ImageOf(curve));
  return images;
}

}  // namespace

VKMEdgeCurve::VKMEdgeCurve(std::span<VKMCurve* const> curves) : VKMCurve(LimitsOfFirst(curves)) {
  for (VKMCurve* curve : curves) {
    // A curve given twice is gathered and used once, at its first place.
    if (std::ranges::count(_curves, curve) > 0) continue;
    _curves.push_back(curve);
    Use(curve);
  }
}

VKMPCurve* VKMEdgeCurve::GetCurveOn(const VKMSurface* surface) const {
  for (VKMCurve* curve : _curves) {
    // Other kinds of curve fail the cast and are passed over.
    auto* pcurve = dynamic_cast<VKMPCurve*>(curve);
    if (pcurve && pcurve->GetSurface() == surface) return pcurve;
  }
  return nullptr;
}

VKMCurve* VKMSimCurve::Clone(vkm::GeometryCloner& cloner) const {
  return new VKMSimCurve(ImagesOf(GetCurves(), cloner));
}

VKMCurve* VKMMergedCurve::Clone(vkm::GeometryCloner& cloner) const {
  return new VKMMergedCurve(ImagesOf(GetCurves(), cloner));
}

VKMEdgeCurve* VKMGeoFactory::CreateSimCurve(VKMCurve* curve) {
  return CreateSimCurve(std::span(&curve, 1));
}

VKMEdgeCurve* VKMGeoFactory::CreateSimCurve(std::span<VKMCurve* const> curves) {
  return AreAllSet(curves) ? Adopt(new VKMSimCurve(curves)) : nullptr;
}
