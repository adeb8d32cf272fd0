#pragma once

#include "platform/model/VKMGeoFactory.h"
#include "platform/poly/VKMIPolyMesh.h"

/// Strips of triangles between the borders of meshes.
class VKM_EXPORT VKMPolyMesh_FillBridge {
public:
  VKMPolyMesh_FillBridge() = delete;

  /// A new mesh, with the caller's one reference, that joins two edges of one mesh or of two. Each
  /// edge is two vertex numbers. The strip lies between two cubics that leave and meet the surfaces
  /// tangentially, with handles of `tangentRatio` (clamped to [0, 1]) times the chord: 0 gives a
  /// ruled strip. `step` has no effect, and the meshes are not changed.
  ///
  /// Vertices 1 to 4 stand at the four given vertices, in the given order, and the strip is wound
  /// like the first mesh. On a border edge the order in which the mesh's store orients its
  /// triangles tells, so between border edges of one mesh the strip is wound like it at both ends,
  /// however the surface curves. Elsewhere the shape of the edges decides. The strip's points and
  /// triangles do not depend on how the meshes are wound, numbered or placed, only its winding
  /// does; its rails are cut no finer than the resolution. Null for a null mesh, a list of another
  /// size, an unknown vertex, the same edge twice, edges that the strip would join at a single
  /// point, and values that are not finite.
  [[nodiscard]] static VKMIPolyMesh* CreateBridge(VKMIPolyMesh* firstMesh,
                                                  const VKMRawCollint& firstEdge,
                                                  VKMIPolyMesh* secondMesh,
                                                  const VKMRawCollint& secondEdge, double step,
                                                  float tangentRatio, VKMHWBScaleCategory scale);
};
