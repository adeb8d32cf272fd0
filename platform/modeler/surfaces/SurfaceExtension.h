#pragma once

// Operators that extend a surface in place. Every old (u, v) keeps its point. A NURBS goes on along
// its tangents, with a continuous derivative, except in a periodic direction. An analytic surface
// only widens its limits, up to a full turn, a pole or an apex. The creator releases an operator,
// which the surface must outlive.

#include "platform/base/VKMRefCounted.h"
#include "platform/geometry/VKMSurParam.h"
#include "platform/math/VKMMathVector2D.h"

class VKMGeoFactory;
class VKMSurface;

/// Widens the maximum limits at both ends of u and of v. The current limits stay.
class VKM_EXPORT VKMExtrapolation final : public vkm::RefCounted {
public:
  VKMExtrapolation(VKMSurface& surface, const VKMMathVector2D& extension)
      : _surface(surface), _extension(extension) {}

  /// 0 when done; 1, with the surface unchanged, for an extension that is negative or not finite.
  int Run();

private:
  VKMSurface& _surface;
  VKMMathVector2D _extension;
};

/// `extension` is (du, dv). Null without a factory or a surface.
inline VKMExtrapolation* VKMPGMCreateExtrapolation(const VKMGeoFactory* factory,
                                                   VKMSurface* surface,
                                                   const VKMMathVector2D& extension) {
  return factory && surface ? new VKMExtrapolation(*surface, extension) : nullptr;
}

/// Moves one side of the current limits by a percentage of their range: outwards, or inwards for a
/// negative one. It can be run again.
class VKM_EXPORT VKMSurParametricExtend final : public vkm::RefCounted {
public:
  VKMSurParametricExtend(VKMSurface& surface, const VKMSurParam& onSide, double percent)
      : _surface(surface), _onSide(onSide), _percent(percent) {}

  /// The side is the one nearest to the parameter, in shares of the range.
  void SetSide(const VKMSurParam& onSide) { _onSide = onSide; }
  void SetPercentage(double percent) { _percent = percent; }

  /// 0 when done; 1, with the surface unchanged, for a value that is not finite or a percentage
  /// that leaves nothing.
  int Run();

private:
  VKMSurface& _surface;
  VKMSurParam _onSide;
  double _percent;
};

/// Null without a surface.
inline VKMSurParametricExtend* VKMPGMCreateSurParametricExtend(VKMSurface* surface,
                                                               const VKMSurParam& onSide,
                                                               double percent) {
  return surface ? new VKMSurParametricExtend(*surface, onSide, percent) : nullptr;
}
