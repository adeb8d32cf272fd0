#pragma once

#include "platform/model/ScopedGeometry.h"

namespace vkm {

/// Number of objects that a factory holds: compare it before and after a call to find leftovers.
inline int CountObjects(const VKMGeoFactory* factory) {
  return static_cast<int>(factory->GetObjects().size());
}

}  // namespace vkm
