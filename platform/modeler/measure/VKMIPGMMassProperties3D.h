#pragma once

#include "platform/base/VKMRefCounted.h"
#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/math/VKMMathPoint.h"

class VKMBody;
class VKMTopData;

/// The mass properties of a body's lumps at density 1, integrated over their exact faces.
class VKM_EXPORT VKMIPGMMassProperties3D final : public vkm::RefCounted {
public:
  VKMIPGMMassProperties3D(double volume, const VKMMathPoint& center,
                          const VKMMath3x3Matrix& inertia)
      : _volume(volume), _center(center), _inertia(inertia) {}

  double GetVolume() const { return _volume; }
  const VKMMathPoint& GetCenterOfGravity() const { return _center; }
  /// About the centre of gravity, in world axes, with the products of inertia negated.
  const VKMMath3x3Matrix& GetInertia() const { return _inertia; }

private:
  double _volume;
  VKMMathPoint _center;
  VKMMath3x3Matrix _inertia;
};

/// New properties, which the caller releases. Null for a body that is null or no solid: one without
/// a lump, or whose faces enclose no positive volume.
VKM_EXPORT VKMIPGMMassProperties3D* VKMPGMDynCreateMassProperties3D(const VKMTopData* data,
                                                                    const VKMBody* body);
