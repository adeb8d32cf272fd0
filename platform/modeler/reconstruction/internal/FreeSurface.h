#pragma once

#include <optional>

#include "platform/geometry/plain/NurbsSurfaceData.h"
#include "platform/poly/IndexedMesh.h"

namespace vkm {

/// A bicubic B-spline near a consistently wound mesh, over its flattening. It faces as the mesh
/// does, and reaches somewhat past its border so that neighbours can trim it.
///
/// Knots are added until every vertex is within `aim`, or the vertices can hold no more. There is
/// no result for a mesh that cannot be flattened, or from which the surface then strays by more
/// than both `aim` and an edge's length.
std::optional<NurbsSurfaceData> FitFreeSurface(const IndexedMesh& mesh, double aim);

}  // namespace vkm
