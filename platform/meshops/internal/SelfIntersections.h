#pragma once

#include <cstddef>
#include <vector>

#include "platform/math/VKMMathPoint.h"

// Exact counts of the pairs of elements that have more in common than a corner or a side. Corners
// are compared by position, and degenerate elements are left out.

namespace vkm {

class TriangleStore;

/// Whether a segment is finite and more than a point.
inline bool HasLength(const VKMMathPoint& start, const VKMMathPoint& end) {
  return start != end && start.IsFinite() && end.IsFinite();
}

std::size_t CountSelfIntersections(const std::vector<VKMMathPoint>& polyline);

/// Two triangles on the same three vertices are duplicates, and do not count.
std::size_t CountSelfIntersections(const TriangleStore& store);

}  // namespace vkm
