#include "platform/poly/VKMPolyMeshImpl.h"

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
