#pragma once

#include <unordered_map>
#include <vector>

#include "platform/base/VKMExport.h"

class VKMCurve;
class VKMGeoFactory;
class VKMGeometry;
class VKMPoint;
class VKMSurface;

namespace vkm {

/// Copies points, curves and surfaces deeply into a factory, keeping their kinds, parameters and
/// limits. Each is copied once, so what the originals share, the images share. Attributes are left
/// to the caller.
class VKM_EXPORT GeometryCloner {
public:
  explicit GeometryCloner(VKMGeoFactory& target) : _target(&target) {}

  /// The image of a point, curve or surface, made at the first call. Null for null, and for any
  /// other geometry.
  template <class Geometry>
  Geometry* ImageOf(const Geometry* original) {
    return static_cast<Geometry*>(Image(original));
  }

  struct Pair {
    const VKMGeometry* original;
    VKMGeometry* image;
  };

  /// Everything copied so far, in the order of the images' creation.
  const std::vector<Pair>& GetPairs() const { return _pairs; }

private:
  VKMGeometry* Image(const VKMGeometry* original);

  VKMGeoFactory* _target;
  std::unordered_map<const VKMGeometry*, VKMGeometry*> _images;
  std::vector<Pair> _pairs;
};

}  // namespace vkm
