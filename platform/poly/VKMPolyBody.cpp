/*
 * Builds the faces, edges and vertices of a body and links them. The body owns the cells through
 * its three lists, while cells point to each other with plain pointers, so a cell may leave only
 * when no other refers to it. Each Make call tests its arguments before it creates a cell, so a
 * refusal leaves nothing half built. Vertices and faces come first, since an edge needs both of
 * its ends and, to bound a face, the face too.
 */
#include "platform/poly/VKMPolyBody.h"

#include <algorithm>

namespace {

template <class Cell>
Cell* CellAt(const std::vector<std::unique_ptr<Cell>>& cells, int number) {
  // Number 1 is index 0, so 0 and size + 1 both give null.
  return number >= 1 && number <= std::ssize(cells) ? cells[number - 1].get() : nullptr;
}

template <class Cell>
std::vector<Cell*> Listed(const std::vector<std::unique_ptr<Cell>>& cells) {
  std::vector<Cell*> list;
  list.reserve(cells.size());
  for (const std::unique_ptr<Cell>& cell : cells) list.push_back(cell.get());
  return list;
}

// Takes ownership of the cell. Its address stays good while the list grows, since only the owning
// pointers move.
template <class Cell>
Cell* Keep(std::vector<std::unique_ptr<Cell>>& cells, Cell* cell) {
  cells.push_back(std::unique_ptr<Cell>(cell));
  return cell;
}

}  // namespace

VKMPolyBody::VKMPolyBody(bool) {}

VKMPolyBody::~VKMPolyBody() = default;

VKMPolyFace* VKMPolyBody::GetFace(int number) const { return CellAt(_faces, number); }
VKMPolyEdge* VKMPolyBody::GetEdge(int number) const { return CellAt(_edges, number); }
VKMPolyVertex* VKMPolyBody::GetVertex(int number) const { return CellAt(_vertices, number); }

std::vector<VKMPolyFace*> VKMPolyBody::GetFaces() const { return Listed(_faces); }
std::vector<VKMPolyEdge*> VKMPolyBody::GetEdges() const { return Listed(_edges); }
std::vector<VKMPolyVertex*> VKMPolyBody::GetVertices() const { return Listed(_vertices); }

VKMPolyFace* VKMPolyBody::MakeFace(VKMIPolySurface* surface) {
  if (!surface) return nullptr;
  VKMPolyFace* face = Keep(_faces, new VKMPolyFace(*this));
  face->_surface = surface;
  return face;
}

VKMPolyVertex* VKMPolyBody::MakeVertex(VKMIPolyPoint* point) {
  if (!point) return nullptr;
  VKMPolyVertex* vertex = Keep(_vertices, new VKMPolyVertex(*this));
  vertex->_point = point;
  return vertex;
}

VKMPolyVertex* VKMPolyBody::MakeFaceVertex(VKMPolyFace* face, VKMPolySurfaceVertex* point) {
  // A face whose surface has no mesh is refused here too, as the address of the point's mesh is
  // never null.
  if (!Owns(face) || !point || &point->GetMesh() != face->GetMesh()) return nullptr;
  return MakeVertex(point);
}

VKMPolyEdge* VKMPolyBody::MakeEdge(VKMIPolyCurve* curve, VKMPolyVertex* start, VKMPolyVertex* end) {
  if (!curve || curve->GetNbVertices() == 0 || !Owns(start) || !Owns(end)) return nullptr;
  VKMPolyEdge* edge = Keep(_edges, new VKMPolyEdge(*this));
  edge->_start = start;
  edge->_end = end;
  edge->_orbits.push_back({curve});
  start->_edges.push_back(edge);
  // A closed edge has one vertex at both ends, which would otherwise list it twice.
  if (end != start) end->_edges.push_back(edge);
  return edge;
}

bool VKMPolyBody::CanBound(const VKMPolyFace* face, const VKMPolySurfaceVertexLine* line) const {
  return Owns(face) && line && line->GetNbVertices() > 0 && &line->GetMesh() == face->GetMesh();
}

VKMPolyEdge* VKMPolyBody::MakeFaceEdge(VKMPolyFace* face, VKMPolyVertex* start, VKMPolyVertex* end,
                                       VKMPolySurfaceVertexLine* line) {
  VKMPolyEdge* edge = CanBound(face, line) ? MakeEdge(line, start, end) : nullptr;
  if (!edge) return nullptr;
  // MakeEdge leaves the face of the first orbit null, as on a wire, so it is filled in here.
  edge->_orbits.front().face = face;
  face->_edges.push_back(edge);
  return edge;
}

HRESULT VKMPolyBody::AddEdgeToFace(VKMPolyEdge* edge, VKMPolyFace* face,
                                   VKMPolySurfaceVertexLine* line) {
  if (!Owns(edge) || !CanBound(face, line)) return E_INVALIDARG;
  // A face may meet an edge twice, as along the seam of a tube. The edge then gains a second orbit
  // with that face but stays once in the face's list. The count must come before the new orbit is
  // added, or every edge would look like a seam.
  const bool isSeam = std::ranges::count(edge->_orbits, face, &VKMPolyEdge::Orbit::face) > 0;
  if (!isSeam) face->_edges.push_back(edge);
  edge->_orbits.push_back({line, face});
  return S_OK;
}

HRESULT VKMPolyBody::DeleteVertex(VKMPolyVertex*& vertex) {
  if (!Owns(vertex)) return E_INVALIDARG;
  const VKMPolyVertex* dropped = std::exchange(vertex, nullptr);
  // A vertex in use stays, because its edges hold plain pointers to it; the handle is cleared and
  // S_OK answered all the same.
  if (dropped->_edges.empty()) {
    _vertices.erase(std::ranges::find(_vertices, dropped, &std::unique_ptr<VKMPolyVertex>::get));
  }
  return S_OK;
}

void VKMPolyBody::AbsorbAttributes(std::unique_ptr<VKMPolyBodyBaseAttributes> attributes) {
  _attributes = std::move(attributes);
}
