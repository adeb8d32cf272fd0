/*
 * Sorts the triangles of a parsed OBJ file by group and makes a mesh and a face for each group in
 * a new body, which reaches the caller only when all groups have passed.
 */
#include "platform/poly/VKMPolyBodyFromOBJReader.h"

#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/internal/ObjParser.h"

HRESULT VKMPolyBodyFromOBJReader::Read(const VKMUnicodeString& path, VKMRef<VKMPolyBody>& body) {
  body.Reset();
  const std::optional<vkm::ObjContents> contents = vkm::ParseObjFile(path.AsStdString()).contents;
  if (!contents) return E_FAIL;

  std::vector<std::vector<std::array<int, 3>>> groups(contents->groupCount);
  for (std::size_t index = 0; index < contents->mesh.triangles.size(); ++index) {
    groups[contents->groupOfTriangle[index]].push_back(contents->mesh.triangles[index]);
  }
  auto result = vkm::MakeRef<VKMPolyBody>();
  for (std::vector<std::array<int, 3>>& triangles : groups) {
    const VKMRef<VKMIPolyMesh> mesh =
        vkm::MakePolyMesh(vkm::OnUsedPoints(contents->mesh.points, std::move(triangles)));
    if (!mesh->Store().NonManifoldEdges().empty()) return E_INVALIDARG;
    // The face takes its own reference, so the mesh outlives this local one.
    result->MakeFace(mesh);
  }
  body = std::move(result);
  return S_OK;
}
