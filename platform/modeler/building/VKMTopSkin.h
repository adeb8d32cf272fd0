#pragma once

#include "platform/geometry/VKMSurLimits.h"
#include "platform/modeler/building/BodyOperator.h"

class VKMFace;
class VKMSurface;

/// Makes a body of one shell with one face on the surface itself, over the limits.
///
/// The face is that of `vkm::BuildPatchFace`: one edge for each side, closed sides and poles aside,
/// each with its p-curve as its first curve. Limits without extent give no result.
class VKM_EXPORT VKMTopSkin final : public vkm::BodyOperator {
public:
  VKMTopSkin(VKMGeoFactory& factory, VKMTopData* data, VKMSurface& surface,
             const VKMSurLimits& limits)
      : BodyOperator(&factory, data), _surface(&surface), _limits(limits) {}

  /// The face of the result, whose rank is 1; else null.
  VKMFace* GetFace(int rank = 1) const { return rank == 1 && GetResult() ? _face : nullptr; }

private:
  VKMBody* Build() override;

  VKMSurface* _surface;
  VKMSurLimits _limits;
  VKMFace* _face = nullptr;
};
