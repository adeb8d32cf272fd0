#pragma once

#include <vector>

#include "platform/model/VKMGeometry.h"
#include "platform/poly/IndexedMesh.h"

/// The geometry of a polyhedral face: a mesh of its own, and where the face's edges lie on it.
class VKM_EXPORT VKMMeshSurface final : public VKMGeometry {
  VKM_DECLARE_GEOMETRY(VKMMeshSurface, VKMGeometry, 0x9200003)

  /// Indices of mesh points, from an edge's start to its end.
  using Line = std::vector<int>;

  VKMMeshSurface(vkm::IndexedMesh mesh, std::vector<Line> edgeLines)
      : _mesh(std::move(mesh)), _edgeLines(std::move(edgeLines)) {}

  const vkm::IndexedMesh& GetMesh() const { return _mesh; }

  /// One line for each entry of the face's loops, in their order.
  const std::vector<Line>& GetEdgeLines() const { return _edgeLines; }

  double CalcArea() const;
  VKMMathBox GetBoundingBox() const override { return VKMMathBox(_mesh.points); }

protected:
  void FreeContents() override;

private:
  vkm::IndexedMesh _mesh;
  std::vector<Line> _edgeLines;
};
