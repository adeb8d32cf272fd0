#pragma once

#include "platform/modeler/tessellation/VKMTessIterators.h"

namespace vkm {

/// Puts each triangle, with its winding, into one strip, one fan or the lone triangles of `data`.
void GroupTriangles(std::span<const std::array<int, 3>> triangles, TessFaceData& data);

}  // namespace vkm
