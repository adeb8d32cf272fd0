#pragma once

#include <functional>

#include "platform/math/VKMMathBox.h"
#include "platform/poly/IndexedMesh.h"

namespace vkm {

/// A field like a distance: except where it jumps, it changes by no more than the way travelled.
class BandField {
public:
  virtual ~BandField() = default;

  virtual double Value(const VKMMathPoint& point) const = 0;
  /// False only when the field has no zero within `reach` of the point.
  virtual bool MayVanishNear(const VKMMathPoint& point, double reach) const = 0;
};

/// The zero set of a field within a box, by marching cubes, wound towards the positive values. It
/// is manifold, and open only where the field jumps. Only the voxels near it are sampled, and only
/// one brick of samples is held at a time. `report` receives the rising fraction done.
IndexedMesh ContourInBand(const BandField& field, const VKMMathBox& box, double voxelSize,
                          const std::function<void(double)>& report);

}  // namespace vkm
