#pragma once

// Measures of exact bodies for tests, through the modeler. Kept apart from the shape builders so
// that tests of the lower platform folders can build shapes without linking the modeler.

#include <vector>

#include "platform/math/VKMMathPoint.h"

class VKMBody;

namespace vkm::test {

/// 0 for null and for a body that is no solid.
double SolidVolume(const VKMBody* body);

/// The largest distance from the points to the body's boundary.
double FarthestFrom(const VKMBody& body, const std::vector<VKMMathPoint>& points);

}  // namespace vkm::test
