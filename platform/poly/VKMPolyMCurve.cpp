/*
 * Keeps a polyline as vertex numbers and measures, checks and prints it; positions are read from
 * the mesh at each call, so moving a vertex later changes the results.
 */
#include "platform/poly/VKMPolyMCurve.h"

#include <ostream>

HRESULT VKMPolyMCurve::AppendVertex(int vertex) {
  if (!_mesh || !_mesh->IsVertexValid(vertex)) return E_INVALIDARG;
  _vertices.push_back(vertex);
  return S_OK;
}

double VKMPolyMCurve::GetLength() const {
  double length = 0;
  // Starting at 1 keeps an empty curve, which may have a null mesh, from touching the mesh; its
  // length is 0.
  for (size_t i = 1; i < _vertices.size(); ++i) {
    length += _mesh->GetVertexPosition(_vertices[i - 1])
                  .DistanceTo(_mesh->GetVertexPosition(_vertices[i]));
  }
  return length;
}

bool VKMPolyMCurve::IsRegular() const {
  for (size_t i = 1; i < _vertices.size(); ++i) {
    const int from = _vertices[i - 1];
    const int to = _vertices[i];
    if (from == to || _mesh->GetBarTriangles(from, to).empty()) return false;
  }
  return _vertices.size() >= 2;
}

void VKMPolyMCurve::Print(std::ostream& out) const {
  out << "VKMPolyMCurve: " << _vertices.size() << " points\n";
  for (const int vertex : _vertices) {
    const VKMMathPoint position = _mesh->GetVertexPosition(vertex);
    out << "  vertex " << vertex << ": " << position.x << ' ' << position.y << ' ' << position.z
        << '\n';
  }
}
