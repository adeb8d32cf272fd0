#include "platform/poly/VKMIPolyCurve.h"

std::vector<VKMMathPoint> VKMIPolyCurve::GetPositions() const {
  std::vector<VKMMathPoint> positions(GetNbVertices());
  for (int index = 1; index <= std::ssize(positions); ++index) {
    positions[index - 1] = GetVertexPosition(index);
  }
  return positions;
}

VKMPolyLine* VKMPolyLine::New(Poly::Precision, bool isClosed, bool) {
  return new VKMPolyLine(isClosed);
}

int VKMPolyLine::AddVertex(const VKMMathPoint& position) {
  _positions.push_back(position);
  return GetNbVertices();
}

VKMMathPoint VKMPolyLine::GetVertexPosition(int index) const {
  return IsVertexValid(index) ? _positions[index - 1] : VKMMathPoint();
}

VKMPolySurfaceVertexLine* VKMPolySurfaceVertexLine::New(VKMIPolyMesh* mesh, bool isClosed,
                                                        int expectedCount) {
  if (!mesh) return nullptr;
  auto line = VKMRef<VKMPolySurfaceVertexLine>::Adopt(new VKMPolySurfaceVertexLine(mesh, isClosed));
  if (expectedCount > 0) line->_meshVertices.reserve(expectedCount);
  return line.Detach();
}

int VKMPolySurfaceVertexLine::AddVertex(int meshVertex) {
  if (!_mesh->IsVertexValid(meshVertex)) return E_FAIL;
  _meshVertices.push_back(meshVertex);
  return GetNbVertices();
}

VKMMathPoint VKMPolySurfaceVertexLine::GetVertexPosition(int index) const {
  return _mesh->GetVertexPosition(GetMeshVertex(index));
}

int VKMPolySurfaceVertexLine::GetMeshVertex(int index) const {
  return IsVertexValid(index) ? _meshVertices[index - 1] : 0;
}
