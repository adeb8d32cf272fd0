#pragma once

#include "curves/onsupport/Binding.h"
#include "curves/onsupport/Sketch.h"
#include "platform/model/ScopedGeometry.h"

namespace vkm::onsupport {

/// The wire of a sketch on a usable support, with the points mapped on it. Null on failure, which
/// leaves nothing in the factory.
ScopedGeometry<VKMBody> BuildCurve(const Binding& binding, Sketch& sketch);

}  // namespace vkm::onsupport
