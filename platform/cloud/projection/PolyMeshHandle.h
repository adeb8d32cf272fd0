#pragma once

#include "platform/base/VKMExport.h"
#include "platform/cloud/projection/VKMCloudProjection.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace vkm {

/// A polyhedral mesh as a target of the engine, with all its valid triangles. It holds a reference
/// on the mesh. Normals follow the stored corners.
class VKM_EXPORT PolyMeshHandle : public VKMCloudProjection::T_Mesh {
public:
  explicit PolyMeshHandle(VKMIPolyMesh& mesh) : _mesh(&mesh), _store(mesh.Store()) {}

  VKMIPolyMesh& Mesh() const { return *_mesh; }

  bool IsCloud() const override { return false; }
  bool IsScan() const override { return false; }
  bool IsMesh() const override { return true; }
  int GetPointCount() const override { return _store.Vertices().MaxVertexNumber(); }
  std::optional<VKMMathPoint> GetPoint(int point) const override {
    if (!_store.Vertices().IsVertexValid(point)) return std::nullopt;
    return _store.Vertices().VertexPosition(point);
  }
  int GetTriangleCount() const override { return _store.MaxTriangleNumber(); }
  std::array<int, 3> GetTriangleCorners(int triangle) const override {
    return _store.Corners(triangle);
  }
  std::array<int, 3> GetTriangleNeighbours(int triangle) const override {
    return _store.Neighbours(triangle);
  }
  bool IsTriangleUsable(int triangle) const override { return _store.IsValid(triangle); }
  VKMMathBox GetBoundingBox() const override { return _mesh->GetBoundingBox(); }

private:
  VKMRef<VKMIPolyMesh> _mesh;
  const TriangleStore& _store;
};

/// The same target with the mesh's own normals, which follow its oriented order: they differ from
/// those of the stored corners on a triangle that is wound against its neighbours, and their mean
/// on an edge or about a vertex is a normal of the surface there.
class VKM_EXPORT OrientedPolyMeshHandle final : public PolyMeshHandle {
public:
  using PolyMeshHandle::PolyMeshHandle;

  VKMMathVector GetTriangleNormal(int triangle) const override {
    return Mesh().Store().TriangleNormal(triangle);
  }
};

}  // namespace vkm
