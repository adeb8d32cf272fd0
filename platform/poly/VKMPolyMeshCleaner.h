#pragma once

#include "platform/poly/VKMPolyGriddedMeshAndBars.h"

/// Rids a mesh of the triangles that exact operators cannot use, without moving its surface.
///
/// Triangles that repeat a vertex are dropped, and so are later copies of a triangle, however they
/// are wound. Others whose corners are exactly collinear are collapsed or flipped away, so that a
/// closed mesh stays closed. A collapse removes the higher of two coincident vertices.
class VKM_EXPORT VKMPolyMeshCleaner {
public:
  VKMPolyMeshCleaner() = default;
  explicit VKMPolyMeshCleaner(const VKMPolyExactArithmetic&) {}

  /// Fails, changing nothing, when a corner is not finite. Also fails, having done the rest, when a
  /// triangle without area cannot go without making an edge non-manifold.
  HRESULT Run(VKMIPolyMesh& mesh) const;
  HRESULT Run(const VKMPolyGriddedMeshAndBars& operand) const { return Run(operand.GetMesh()); }

  /// Closes slits: welds the vertices of one border that are closer than `threshold` into the
  /// lowest of them, and drops the triangles that this makes degenerate. Borders that touch count
  /// as one. Fails, having done the rest, when a weld would make an edge non-manifold.
  HRESULT RepairButtonHoles(VKMIPolyMesh& mesh, double threshold) const;
};
