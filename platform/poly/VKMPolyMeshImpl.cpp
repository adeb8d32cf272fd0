/*
 * Stores vertex n at index n - 1 and builds whole or partial meshes on that storage. Erasing only
 * marks a slot, so the other numbers never shift.
 */
#include "platform/poly/VKMPolyMeshImpl.h"

#include <unordered_map>

VKMPolyMeshImpl* VKMPolyMeshImpl::New(Poly::Precision, bool, bool) { return new VKMPolyMeshImpl; }

VKMMathPoint VKMPolyMeshImpl::VertexPosition(int vertex) const {
  return IsVertexValid(vertex) ? _positions[vertex - 1] : VKMMathPoint();
}

int VKMPolyMeshImpl::AppendVertex(const VKMMathPoint& position) {
  _positions.push_back(position);
  _isErased.push_back(false);
  return MaxVertexNumber();
}

void VKMPolyMeshImpl::MoveVertex(int vertex, const VKMMathPoint& position) {
  if (!IsVertexValid(vertex)) return;
  _positions[vertex - 1] = position;
  // The store may hold a copy of the positions, so it is told once the new one is in place.
  _store.VertexMoved(vertex);
}

void VKMPolyMeshImpl::EraseVertex(int vertex) {
  if (!IsVertexValid(vertex)) return;
  _isErased[vertex - 1] = true;
  ++_erasedCount;
}

VKMRef<VKMIPolyMesh> vkm::MakePolyMesh(const IndexedMesh& arrays) {
  auto mesh = VKMRef<VKMIPolyMesh>::Adopt(VKMPolyMeshImpl::New());
  if (!AppendIndexedMesh(mesh->Store(), arrays)) mesh.Reset();
  return mesh;
}

VKMRef<VKMIPolyMesh> vkm::ExtractMesh(const VKMIPolyMesh& mesh, std::span<const int> triangles) {
  VKMRef<VKMIPolyMesh> extract = MakePolyMesh();
  std::unordered_map<int, int> copies;
  for (const int triangle : triangles) {
    TriangleCorners corners = mesh.GetTriangleVertices(triangle);
    for (int& corner : corners) {
      // A new key starts at 0, which is no vertex number, so 0 means not copied yet. Triangles 5 7
      // 9 and 7 5 2 become 1 2 3 and 2 1 4.
      int& copy = copies[corner];
      if (copy == 0) copy = extract->AddVertex(mesh.GetVertexPosition(corner));
      corner = copy;
    }
    extract->Store().AddTriangle(corners);
  }
  return extract;
}
