/*
 * Copies edges and vertices through maps keyed by the old objects, so edges that shared a vertex
 * share its copy too. Identified vertices must be registered first, because a copy already handed
 * out is not replaced.
 */
#include "platform/modeler/building/internal/EdgeCopies.h"

#include "platform/model/VKMGeoFactory.h"

namespace vkm {

void EdgeCopies::Identify(const VKMVertex* vertex, const VKMVertex* other) {
  _identified[vertex] = other;
}

VKMVertex* EdgeCopies::CopyOf(const VKMVertex* vertex) {
  if (!vertex) return BuildVertex(_factory);
  if (const auto found = _identified.find(vertex); found != _identified.end()) {
    // Only one step is followed, so `other` must not itself be identified with a third vertex.
    vertex = found->second;
  }
  VKMVertex*& copy = _vertices[vertex];
  if (!copy) copy = BuildVertex(_factory, vertex->GetPosition());
  return copy;
}

VKMEdge* EdgeCopies::CopyOf(const VKMEdge& edge) {
  VKMEdge*& copy = _edges[&edge];
  if (copy) return copy;
  if (!edge.GetCurve()) VKMError::Throw(VKMError("The edge has no curve"));
  copy = _factory.Adopt(new VKMEdge);
  copy->SetCurve(edge.GetCurve(), edge.GetOrientation());
  for (const short side : {VKMEdge::kStart, VKMEdge::kEnd}) {
    BindVertex(*copy, side, *CopyOf(edge.GetVertex(side)), edge.GetParam(side));
  }
  return copy;
}

}  // namespace vkm
