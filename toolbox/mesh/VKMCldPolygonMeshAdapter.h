/*
 * Answers the questions of `T_Mesh` by forwarding them to a single cell. Questions about points,
 * box and kind go to the cell itself, those about triangles to the mesh that the constructor's
 * cast finds in it. Without a mesh the triangle count is 0, no triangle is usable, and the other
 * triangle queries give default values. The handle keeps no copy of the geometry, so its answers
 * follow later changes to the cell.
 */
#pragma once

#include "platform/cloud/VKMCldCloud.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/cloud/VKMCldSetOfPoints.h"
#include "platform/cloud/projection/VKMCloudProjection.h"

/// Any uni-cell as a target of the nearest-element engine, or as the mesh of an enrichment. The
/// cell must outlive the handle. Points are the cell's positions, and usable triangles the active
/// ones.
class VKM_EXPORT VKMCldPolygonMeshAdapter final : public VKMCloudProjection::T_Mesh {
public:
  // The cast is made once, so that each triangle query costs only a null test.
  explicit VKMCldPolygonMeshAdapter(VKMCldUniCell& cell)
      : _cell(&cell), _mesh(dynamic_cast<VKMCldPolygon*>(&cell)) {}

  VKMCldUniCell& GetCell() const { return *_cell; }
  /// Null for a cell of another kind.
  VKMCldPolygon* GetMesh() const { return _mesh; }

  bool IsCloud() const override { return _cell->IsATypeOf(VKMCldCloud::kType); }
  bool IsScan() const override { return _cell->IsATypeOf(VKMCldScan::kType); }
  bool IsMesh() const override { return _mesh != nullptr; }

  int GetPointCount() const override { return _cell->GetPointCount(); }
  std::optional<VKMMathPoint> GetPoint(int point) const override {
    // Positions within the point count can still be invalid, so callers must check each result.
    if (!_cell->IsValidAt(point)) return std::nullopt;
    return _cell->GetPointAt(point);
  }

  int GetTriangleCount() const override { return _mesh ? _mesh->GetTriangleCount() : 0; }
  std::array<int, 3> GetTriangleCorners(int triangle) const override {
    return _mesh ? _mesh->GetCorners(triangle) : std::array<int, 3>{};
  }
  std::array<int, 3> GetTriangleNeighbours(int triangle) const override {
    return _mesh ? _mesh->GetNeighbours(triangle) : std::array<int, 3>{};
  }
  bool IsTriangleUsable(int triangle) const override {
    return _mesh && _mesh->IsTriangleActive(triangle);
  }

  VKMMathBox GetBoundingBox() const override { return _cell->GetBoundingBox(); }
  VKMMathVector GetTriangleNormal(int triangle) const override {
    return _mesh ? _mesh->GetTriangleNormal(triangle) : VKMMathVector();
  }
  bool HoldsDoubles() const override {
    // A cell without a point set counts as not holding doubles.
    return _cell->GetPointSet() && _cell->GetPointSet()->IsDoublePrecision();
  }

private:
  VKMCldUniCell* _cell;
  // The same object as the cell, not a second one; neither pointer is owned.
  VKMCldPolygon* _mesh;
};

using VKMCldPrjTargetHandle = VKMCldPolygonMeshAdapter;
using VKMCldProjectionMeshAdapter = VKMCldPolygonMeshAdapter;
