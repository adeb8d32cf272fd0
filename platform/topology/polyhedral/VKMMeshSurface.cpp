/*
 * Sums the triangle areas of a mesh face, and replaces its mesh and edge lines by empty ones when
 * its contents are freed.
 */
#include "platform/topology/polyhedral/VKMMeshSurface.h"

double VKMMeshSurface::CalcArea() const {
  double area = 0;
  for (const auto& [a, b, c] : _mesh.triangles) {
    area += TriangleArea(_mesh.points[a], _mesh.points[b], _mesh.points[c]);
  }
  return area;
}

void VKMMeshSurface::FreeContents() {
  _mesh = vkm::IndexedMesh();
  _edgeLines = std::vector<Line>();
}
