#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace vkm::holes {

/// A copy of the triangles that touch a loop, whose vertices 1 to n are those of the loop. Null
/// when the mesh lacks one of them.
VKM_EXPORT VKMRef<VKMIPolyMesh> ExtractionFR(const VKMIPolyMesh& mesh, const VKMRawCollint& loop);

struct FlatBoundary {
  enum class Method { MeanPlane = 1, Cylinder = 2, Free = 3 };

  std::vector<VKMMathPoint2D> points;
  Method method;
};

/// Lays a boundary flat by the first method that keeps it from crossing itself: the conformal map
/// of `support`, the mean plane, or the best cylinder unrolled. The boundary's points are vertices
/// 1 to n of the support, whose numbering has no gaps.
VKM_EXPORT std::optional<FlatBoundary> ParamFirstRing(const VKMIPolyMesh& support,
                                                      std::span<const VKMMathPoint> boundary);

}  // namespace vkm::holes
