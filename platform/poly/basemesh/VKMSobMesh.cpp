/*
 * Builds a polygon mesh whose vertices, edges and faces point at one another, collapses its edges
 * and writes it as text. Points go in before polygons, because each polygon finds or makes its
 * edges through the edge lists of its vertices. A collapse is checked before anything changes,
 * then merges two vertices and dissolves the triangles left with two edges. Removed cells are only
 * unlinked: the deques keep them at stable addresses while the mesh lives.
 */
#include "platform/poly/basemesh/VKMSobMesh.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <locale>
#include <unordered_map>

namespace {

VKMSobVertex* OtherEnd(const VKMSobEdge& edge, const VKMSobVertex* vertex) {
  // The comparison serves as the index: 1 when the vertex is the first end, otherwise 0.
  return edge.GetVertices()[edge.GetVertices()[0] == vertex];
}

VKMSobEdge* EdgeBetween(const VKMSobVertex& first, const VKMSobVertex* second) {
  for (VKMSobEdge* edge : first.GetEdges()) {
    if (OtherEnd(*edge, &first) == second) return edge;
  }
  return nullptr;
}

/// Whether the ends of the edge share no face but its own, and no neighbour but the tip of each of
/// its triangles.
bool CanCollapse(const VKMSobEdge& edge) {
  const auto [first, second] = edge.GetVertices();
  int sharedNeighbours = 0;
  for (const VKMSobEdge* spoke : first->GetEdges()) {
    if (EdgeBetween(*second, OtherEnd(*spoke, first))) ++sharedNeighbours;
    for (const VKMSobFace* face : spoke->GetFaces()) {
      if (face && !edge.GetStartVertex(face) && face->GetVertices().Locate(second)) return false;
    }
  }
  // A lone triangle has one shared neighbour and one tip, so it passes. A further vertex joined to
  // both ends makes the counts differ, and merging the ends would leave two edges to it.
  return sharedNeighbours == std::ranges::count_if(edge.GetFaces(), [](const VKMSobFace* face) {
           return face && face->GetEdges().Size() == 3;
         });
}

}  // namespace

VKMListPtrVKMSobVertex VKMSobFace::GetVertices() const {
  VKMListPtrVKMSobVertex vertices(_edges.Size());
  for (const VKMSobEdge* edge : _edges) vertices.Append(edge->GetStartVertex(this));
  return vertices;
}

std::unique_ptr<VKMSobMesh> VKMSobMesh::Create(std::span<const VKMMathPoint> points,
                                               const std::vector<std::vector<int>>& polygons) {
  std::unique_ptr<VKMSobMesh> mesh(new VKMSobMesh);
  for (const VKMMathPoint& point : points) {
    if (!point.IsFinite()) return nullptr;
    VKMSobVertex& vertex = mesh->_vertexStorage.emplace_back();
    vertex._point = point;
    mesh->_vertices.Append(&vertex);
  }
  for (const std::vector<int>& polygon : polygons) {
    if (!mesh->AddFace(polygon)) return nullptr;
  }
  return mesh;
}

bool VKMSobMesh::AddFace(const std::vector<int>& polygon) {
  const auto isKnown = [&](int index) { return index >= 0 && index < _vertices.Size(); };
  if (polygon.size() < 3 || !std::ranges::all_of(polygon, isKnown)) return false;
  if (VKMRawCollint(polygon).RemoveDuplicates() > 0) return false;

  VKMSobFace& face = _faceStorage.emplace_back();
  _faces.Append(&face);
  for (std::size_t corner = 0; corner < polygon.size(); ++corner) {
    VKMSobVertex& start = _vertexStorage[polygon[corner]];
    VKMSobVertex& end = _vertexStorage[polygon[(corner + 1) % polygon.size()]];
    VKMSobEdge* edge = EdgeBetween(start, &end);
    if (!edge) {
      edge = &_edgeStorage.emplace_back();
      edge->_vertices = {&start, &end};
      for (auto* list : {&_edges, &start._edges, &end._edges}) list->Append(edge);
    }
    // Slot 0 is for the face that runs the edge from its first vertex, slot 1 for the other way.
    // Polygons 0 1 2 and 1 0 3 fill both slots of edge 0-1.
    VKMSobFace*& side = edge->_faces[edge->_vertices[0] != &start];
    if (side) return false;
    side = &face;
    face._edges.Append(edge);
  }
  return true;
}

int VKMSobMesh::RemoveEdge(int position, int) {
  if (position < 1 || position > _edges.Size() || !CanCollapse(*_edges[position])) return 1;
  VKMSobEdge& edge = *_edges[position];
  const auto [kept, merged] = edge._vertices;
  // The edge must leave both vertex lists before the spokes are moved, or it would be rewired too
  // and end up joining the kept vertex to itself.
  Erase(edge);

  kept->_point = Midpoint(kept->_point, merged->_point);
  kept->_value = std::max(kept->_value, merged->_value);
  for (VKMSobEdge* spoke : merged->_edges) std::ranges::replace(spoke->_vertices, merged, kept);
  kept->_edges.Append(merged->_edges);
  merged->_edges.RemoveAll();
  _vertices.RemoveValue(merged);

  for (VKMSobFace* face : edge._faces) {
    if (!face) continue;
    face->_edges.RemoveValue(&edge);
    if (face->_edges.Size() == 2) Dissolve(*face);
  }
  return 0;
}

void VKMSobMesh::Erase(VKMSobEdge& edge) {
  _edges.RemoveValue(&edge);
  for (VKMSobVertex* vertex : edge._vertices) vertex->_edges.RemoveValue(&edge);
}

/// Removes a face of two edges. The face behind the second takes its place on the first.
void VKMSobMesh::Dissolve(VKMSobFace& face) {
  VKMSobEdge& kept = *face._edges[1];
  VKMSobEdge& merged = *face._edges[2];
  VKMSobFace* behind = merged._faces[merged._faces[0] == &face];
  // If the face runs the kept edge from u to v, it runs the merged one from v to u. The face
  // behind runs that one from u to v, so it fits the same slot.
  std::ranges::replace(kept._faces, &face, behind);
  if (behind) std::ranges::replace(behind->_edges, &merged, &kept);
  if (merged._sharpness > kept._sharpness) {
    kept._sharpness = merged._sharpness;
    kept._sharpnessMode = merged._sharpnessMode;
  }
  Erase(merged);
  // A lone triangle ends here with no face on either side, so its last edge goes and two vertices
  // remain.
  if (!kept._faces[0] && !kept._faces[1]) Erase(kept);
  face._edges.RemoveAll();
  _faces.RemoveValue(&face);
}

bool SaveBaseMesh(const VKMSobMesh* mesh, const VKMUnicodeString& path) {
  if (!mesh) return false;
  std::ofstream file(path.AsStdString(), std::ios::binary);
  if (!file) return false;
  file.imbue(std::locale::classic());
  file.precision(std::numeric_limits<double>::max_digits10);

  std::unordered_map<const VKMSobVertex*, std::size_t> numbers;
  for (const VKMSobVertex* vertex : mesh->GetAllVertices()) {
    // The size is read before the insertion, so the vertices are numbered from 1, as OBJ faces
    // expect.
    numbers.emplace(vertex, numbers.size() + 1);
    const VKMMathPoint& point = vertex->GetPoint();
    file << "v " << point.x << ' ' << point.y << ' ' << point.z << '\n';
  }
  for (const VKMSobFace* face : mesh->GetAllFaces()) {
    file << 'f';
    for (const VKMSobVertex* vertex : face->GetVertices()) file << ' ' << numbers[vertex];
    file << '\n';
  }
  // Closing flushes the buffer, so a write that fails only at the end still counts.
  file.close();
  return !file.fail();
}
