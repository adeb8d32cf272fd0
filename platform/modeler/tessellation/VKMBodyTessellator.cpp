/*
 * Keeps a polyline for each edge of the meshed body, for lookup by edge until the next run.
 */
#include "platform/modeler/tessellation/VKMBodyTessellator.h"

#include <algorithm>

#include "platform/modeler/tessellation/internal/BodyMesher.h"
#include "platform/topology/VKMEdge.h"

void VKMBodyTessellator::Run() {
  _edges.clear();
  if (!_body) return;
  // An error thrown here reaches the caller, with the edges already cleared.
  const vkm::BodyMesh mesh = vkm::MeshBody(*_body, _settings);
  for (const auto& [edge, params, points] : mesh.edges) {
    vkm::EdgePolyline& polyline = _edges[edge];
    polyline.params = params;
    for (const int point : points) polyline.points.push_back(mesh.points[point].position);
    // Points and parameters are reversed together, so that each parameter stays with its point.
    if (edge->GetStartParam() > edge->GetEndParam()) {
      std::ranges::reverse(polyline.points);
      std::ranges::reverse(polyline.params);
    }
  }
}

const vkm::EdgePolyline* VKMBodyTessellator::GetEdge(const VKMEdge* edge) const {
  const auto found = _edges.find(edge);
  return found == _edges.end() ? nullptr : &found->second;
}
