/*
 * Triangles are copied from a parent mesh, with links from each one to its parent triangle and
 * from parent vertices to the vertices here. Renumbering this mesh changes the values of the
 * vertex map, while renumbering the parent changes its keys. The parent lists its sub-polygons by
 * plain pointer, so changing the parent and freeing both update that list.
 */
#include "platform/cloud/VKMCldSubPolygon.h"

#include <utility>

namespace {

int NewNumber(std::span<const int> newNumbers, int old) {
  return old < std::ssize(newNumbers) ? newNumbers[old] : 0;
}

}  // namespace

VKMCldSubPolygon::VKMCldSubPolygon(VKMCldSetOfPoints& pointSet, VKMCldPolygon& parent)
    : VKMCldPolygon(pointSet) {
  SetParent(&parent);
}

void VKMCldSubPolygon::SetParent(VKMCldPolygon* parent) {
  if (_parent) std::erase(_parent->_subPolygons, this);
  parent->_subPolygons.push_back(this);
  ReplaceUse(_parent, parent);
}

void VKMCldSubPolygon::FreeContents() {
  std::erase(std::exchange(_parent, nullptr)->_subPolygons, this);
  _parentTriangles = {};
  _vertexOfParentVertex = std::unordered_map<int, int>();
  VKMCldPolygon::FreeContents();
}

int VKMCldSubPolygon::AddParentTriangle(int parentTriangle) {
  if (!_parent || !_parent->IsTriangleValid(parentTriangle)) return 0;
  Corners corners = _parent->GetCorners(parentTriangle);
  for (int& corner : corners) {
    // A corner not met before gets a 0 entry, which is no valid position, so it is appended; so is
    // one whose vertex was removed since. In an empty mesh, parent triangles (4, 7, 9) and (7, 4,
    // 2) become (1, 2, 3) and (2, 1, 4).
    int& vertex = _vertexOfParentVertex[corner];
    if (!IsValidAt(vertex)) vertex = AppendPositionOf(*_parent, corner);
    corner = vertex;
  }
  const int triangle = AddTriangle(corners);
  _parentTriangles.Set(triangle, parentTriangle);
  return triangle;
}

void VKMCldSubPolygon::AddParentTriangles(std::span<const int> parentTriangles) {
  for (const int parentTriangle : parentTriangles) AddParentTriangle(parentTriangle);
}

void VKMCldSubPolygon::CopyFrom(const VKMCldSubPolygon& source) {
  if (&source == this || !_parent || !source._parent || source.GetFactory() != GetFactory()) return;
  // A sub-polygon cannot descend from itself.
  for (auto* ancestor = &source; ancestor;
       ancestor = dynamic_cast<const VKMCldSubPolygon*>(ancestor->_parent)) {
    if (ancestor == this) return;
  }

  ClearMesh();
  // Both links are copied in the source's numbers, and `MeshRenumbered` below turns them into the
  // numbers given here.
  _parentTriangles = source._parentTriangles;
  _vertexOfParentVertex = source._vertexOfParentVertex;
  std::vector<int> newVertices(source.GetPointCount() + 1);
  const std::vector<int> vertices = source.GetPositions();
  for (const int vertex : vertices) newVertices[vertex] = AppendPositionOf(source, vertex);
  CopyPointAttributes(source, vertices);
  std::vector<int> newTriangles(source.GetTriangleCount() + 1);
  for (const int triangle : source.GetValidTriangles()) {
    const auto [a, b, c] = source.GetCorners(triangle);
    newTriangles[triangle] = AddTriangle(newVertices[a], newVertices[b], newVertices[c]);
  }
  MeshRenumbered(newVertices, newTriangles);
  SetParent(source._parent);
}

void VKMCldSubPolygon::MeshRenumbered(std::span<const int> newVertices,
                                      std::span<const int> newTriangles) {
  VKMCldPolygon::MeshRenumbered(newVertices, newTriangles);
  _parentTriangles.Renumber(newTriangles);
  for (auto& entry : _vertexOfParentVertex) entry.second = NewNumber(newVertices, entry.second);
}

void VKMCldSubPolygon::ParentRenumbered(std::span<const int> newVertices,
                                        std::span<const int> newTriangles) {
  _parentTriangles.Translate(newTriangles);
  // The map is emptied first, so new keys cannot overwrite old ones still to be read, as when 3
  // becomes 2 and 2 becomes 1. Entries whose parent vertex is gone are dropped.
  for (const auto& [parentVertex, vertex] : std::exchange(_vertexOfParentVertex, {})) {
    if (const int now = NewNumber(newVertices, parentVertex)) _vertexOfParentVertex[now] = vertex;
  }
}
