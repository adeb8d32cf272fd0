/*
 * Turns the calls of the mesh interface into calls on the triangle store that `Store()` supplies,
 * and the store's yes-or-no answers into statuses. No mesh data is kept here. The queries that
 * fill an output write it first and take the status from a separate validity test.
 */
#include "platform/poly/VKMIPolyMesh.h"

namespace {

HRESULT StatusOf(bool isDone) { return isDone ? S_OK : E_FAIL; }

}  // namespace

std::vector<int> VKMIPolyMesh::GetVertices() const {
  const vkm::VertexSource& source = Store().Vertices();
  std::vector<int> vertices;
  vertices.reserve(source.ValidVertexCount());
  // With vertex 2 removed from 1 to 4, the count is 3 but the loop must still reach 4, and the
  // answer is 1, 3, 4.
  for (int vertex = 1, last = source.MaxVertexNumber(); vertex <= last; ++vertex) {
    if (source.IsVertexValid(vertex)) vertices.push_back(vertex);
  }
  return vertices;
}

int VKMIPolyMesh::AddVertex(const VKMMathPoint& position) {
  return Store().Vertices().AppendVertex(position);
}

HRESULT VKMIPolyMesh::RemoveVertex(int vertex) { return StatusOf(Store().RemoveVertex(vertex)); }

HRESULT VKMIPolyMesh::GetVertexPosition(int vertex, VKMMathPoint& position) const {
  position = GetVertexPosition(vertex);
  return StatusOf(IsVertexValid(vertex));
}

HRESULT VKMIPolyMesh::SetVertexPosition(int vertex, const VKMMathPoint& position) {
  Store().Vertices().MoveVertex(vertex, position);
  return StatusOf(IsVertexValid(vertex));
}

int VKMIPolyMesh::AddTriangle(int vertexA, int vertexB, int vertexC) {
  const int triangle = Store().AddTriangle({vertexA, vertexB, vertexC});
  // The store's refusal is 0, which becomes negative here, so a caller must test the sign.
  return triangle != 0 ? triangle : E_FAIL;
}

HRESULT VKMIPolyMesh::RemoveTriangle(int triangle) {
  return StatusOf(Store().RemoveTriangle(triangle));
}

HRESULT VKMIPolyMesh::ReverseTriangle(int triangle) {
  return StatusOf(Store().ReverseTriangle(triangle));
}

HRESULT VKMIPolyMesh::GetTriangleVertices(int triangle, vkm::TriangleCorners& vertices) const {
  vertices = GetTriangleVertices(triangle);
  return StatusOf(IsTriangleValid(triangle));
}

VKMMathBox VKMIPolyMesh::GetBoundingBox() const {
  VKMMathBox box;
  // Without valid vertices the box stays as it was constructed.
  for (const int vertex : GetVertices()) box.AddInside(GetVertexPosition(vertex));
  return box;
}

VKMRef<VKMIPolySurfaceVertexPositionLayer> VKMIPolyMesh::GetVertexPositionLayer() {
  return vkm::MakeRef<VKMIPolySurfaceVertexPositionLayer>(*this);
}
