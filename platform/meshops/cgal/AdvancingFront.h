#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"

namespace vkm {

/// The surface through unorganised points, grown over their Delaunay tetrahedra (Cohen-Steiner and
/// Da, 2004). The points are finite and distinct. Triangles index them from 0; nothing is answered
/// for coplanar points, or when the reconstruction fails.
VKM_EXPORT std::optional<std::vector<std::array<int, 3>>> ReconstructByAdvancingFront(
    std::span<const std::array<double, 3>> points);

}  // namespace vkm
