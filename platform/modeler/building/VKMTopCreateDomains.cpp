/*
 * Sorts the given cells by kind, groups the faces and the edges into connected sets, and adds one
 * domain to the existing body for each set and each vertex. The cells and orientations are copied
 * at construction, while the body and the output list are only pointed to and must still exist at
 * the run.
 */
#include "platform/modeler/building/VKMTopCreateDomains.h"

#include "platform/topology/Builders.h"
#include "platform/topology/Connectivity.h"
#include "platform/topology/Topology.h"

VKMTopCreateDomains::VKMTopCreateDomains(VKMBody& body, const VKMListPtrVKMCell& cells,
                                         const VKMRawCollint& orientations,
                                         VKMListPtrVKMDomain& domains, VKMTopData* data)
    : BodyOperator(body.GetFactory(), data),
      _body(&body),
      _cells(cells),
      _orientations(orientations),
      _domains(&domains) {
  // Gives each cell an entry, so that `Build` can read both lists by the same rank. With three
  // cells and one orientation, ranks 2 and 3 become unknown.
  _orientations.Resize(cells.Size(), vkm::kUnknownOrientation);
}

VKMBody* VKMTopCreateDomains::Build() {
  std::vector<vkm::Oriented<VKMFace>> faces;
  std::vector<vkm::OrientedEdge> edges;
  std::vector<VKMVertex*> vertices;
  VKMCellHashTable seen;
  for (int rank = 1; rank <= _cells.Size(); ++rank) {
    VKMCell* cell = _cells[rank];
    // A repeated cell keeps the orientation of its first place in the list.
    if (!seen.Insert(cell)) continue;
    const int given = _orientations[rank];
    const short orientation = given == 1 || given == -1 ? given : vkm::kUnknownOrientation;
    if (auto* face = dynamic_cast<VKMFace*>(cell)) faces.push_back({face, orientation});
    if (auto* edge = dynamic_cast<VKMEdge*>(cell)) edges.push_back({edge, orientation});
    if (auto* vertex = dynamic_cast<VKMVertex*>(cell)) vertices.push_back(vertex);
  }

  // The body may hold domains already. If it had two and three are added, the span from 2 on
  // yields just the three new ones for the caller's list.
  const int countBefore = _body->GetNbDomains();
  for (const auto& group : vkm::GroupFaces(faces)) vkm::AddShell(*_body, group);
  for (const auto& group : vkm::GroupEdges(edges)) vkm::AddWire(*_body, group);
  for (VKMVertex* vertex : vertices) vkm::AddVertexDomain(*_body, *vertex);
  for (VKMDomain* domain : _body->GetDomains().subspan(countBefore)) _domains->Append(domain);
  return _body;
}

VKMTopCreateDomains* VKMCreateTopCreateDomains(VKMBody* body, const VKMListPtrVKMCell& cells,
                                               const VKMRawCollint& orientations,
                                               VKMListPtrVKMDomain& domains, VKMTopData* data) {
  if (!body || !body->GetFactory()) return nullptr;
  return new VKMTopCreateDomains(*body, cells, orientations, domains, data);
}
