/*
 * Works on a private copy of the mesh, so the caller's handles are only read. The copy is built
 * first, then each valid cloud point is inserted and committed, and last the store is flattened
 * into plain arrays.
 */
#include "platform/meshops/enrichment/VKMCldMeshEnrichment.h"

#include "platform/math/VKMTolerance.h"
#include "platform/meshops/internal/MeshCutter.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace {

/// Null when a vertex is not finite.
VKMRef<VKMIPolyMesh> ReadMesh(const VKMCldMeshEnrichment::T_Mesh& source) {
  VKMRef<VKMIPolyMesh> mesh = vkm::MakePolyMesh();
  for (int vertex = 1; vertex <= source.GetPointCount(); ++vertex) {
    const std::optional<VKMMathPoint> point = source.GetPoint(vertex);
    // A missing vertex still takes a slot, which is then removed, so that later vertices keep
    // their source numbers and the triangle corners below still refer to the right ones.
    mesh->AddVertex(point.value_or(VKMMathPoint()));
    if (!point) {
      mesh->RemoveVertex(vertex);
    } else if (!point->IsFinite()) {
      return nullptr;
    }
  }
  for (int triangle = 1; triangle <= source.GetTriangleCount(); ++triangle) {
    if (source.IsTriangleUsable(triangle)) {
      mesh->Store().AddTriangle(source.GetTriangleCorners(triangle));
    }
  }
  return mesh;
}

}  // namespace

std::optional<VKMCldMeshEnrichment::Result> VKMCldMeshEnrichment::GetResult() const {
  const VKMRef<VKMIPolyMesh> mesh = _mesh && _cloud ? ReadMesh(*_mesh) : nullptr;
  if (!mesh || mesh->GetNbTriangles() == 0) return std::nullopt;

  vkm::MeshCutter cutter(*mesh, VKMGetDefaultTolerance().GetResolution(), true);
  for (int index = 1; index <= _cloud->GetSize(); ++index) {
    // For an invalid index `GetPoint` would leave `point` as constructed, and that place would be
    // inserted.
    if (!_cloud->IsValid(index)) continue;
    VKMMathPoint point;
    _cloud->GetPoint(index, point);
    cutter.Insert(point);
  }
  cutter.Commit();

  const vkm::IndexedMesh arrays = vkm::ToIndexedMesh(mesh->Store());
  Result result;
  // Sized beforehand because `CopyTo` writes in place: the point at index 2 fills entries 6 to 8.
  result.xyz.resize(3 * arrays.points.size());
  for (std::size_t i = 0; i < arrays.points.size(); ++i)
    arrays.points[i].CopyTo(&result.xyz[3 * i]);
  for (const auto& corners : arrays.triangles) {
    result.triangles.insert(result.triangles.end(), corners.begin(), corners.end());
  }
  return result;
}
