#pragma once

#include <optional>
#include <vector>

#include "platform/math/VKMMathSetOfPoints.h"

class VKMCldBody;
class VKMIPolyMesh;

namespace vkm {

/// The polylines along which two meshes meet; a closed one repeats its first point. Nothing is
/// answered when the platform fails.
std::optional<std::vector<VKMMathSetOfPoints>> IntersectionLines(const VKMIPolyMesh& first,
                                                                 const VKMIPolyMesh& second,
                                                                 int operation);

/// Removes a body without points from its factory, and clears the pointer. Answers what is left.
VKMCldBody* DiscardIfEmpty(VKMCldBody*& body);

}  // namespace vkm
