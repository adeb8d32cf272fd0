#pragma once

#include <span>
#include <vector>

#include "platform/modeler/reconstruction/internal/BorderCurves.h"

class VKMFace;

namespace vkm {

/// A face on a new surface, with new edges and vertices, inside closed paths that lie near the
/// support and have the face on their left as seen from its normal.
///
/// A face that runs round its surface gets a seam between vertices that it has anyway, so no edge
/// is split and neighbours stay in step. `innerPoints` lead that seam past holes. Without loops the
/// face is a whole sphere or torus.
///
/// Null when the loops bound no one region, and when holes leave no way for a seam.
VKMFace* BuildTrimmedFace(VKMGeoFactory& factory, const Support& support,
                          const std::vector<BorderPath>& loops,
                          std::span<const VKMMathPoint> innerPoints);

}  // namespace vkm
