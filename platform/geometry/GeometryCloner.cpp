/*
 * Dispatches on kind to `Clone`, which may come back into `Image` for the geometry it refers to,
 * so those images are adopted and listed in `_pairs` before the one that uses them.
 */
#include "platform/geometry/GeometryCloner.h"

#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/VKMGeoFactory.h"

namespace vkm {

VKMGeometry* GeometryCloner::Image(const VKMGeometry* original) {
  if (const auto known = _images.find(original); known != _images.end()) return known->second;

  VKMGeometry* image = nullptr;
  if (const auto* point = dynamic_cast<const VKMPoint*>(original)) {
    image = point->Clone(*this);
  } else if (const auto* curve = dynamic_cast<const VKMCurve*>(original)) {
    VKMCurve* copy = curve->Clone(*this);
    // Needed since `Clone` may build with other limits: an edge curve starts with those of its
    // first curve.
    copy->_limits = curve->_limits;
    image = copy;
  } else if (const auto* surface = dynamic_cast<const VKMSurface*>(original)) {
    VKMSurface* copy = surface->Clone(*this);
    copy->_limits = surface->_limits;
    copy->_maxLimits = surface->_maxLimits;
    image = copy;
  } else {
    // Null ends here too, as it fails each cast.
    return nullptr;
  }
  _images.emplace(original, _target->Adopt(image));
  _pairs.push_back({original, image});
  return image;
}

}  // namespace vkm
