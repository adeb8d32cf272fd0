/*
 * Joins the bars into chains of vertex numbers once, at construction, so later changes to the bars
 * are not seen; the factory then builds a polyline on the iterator's mesh from the chain it stands
 * on.
 */
#include "platform/meshops/boolean/VKMPolyBarsMeshVertexLineIterator.h"

#include "platform/meshops/internal/EdgeChains.h"

VKMPolyBarsMeshVertexLineIterator::VKMPolyBarsMeshVertexLineIterator(VKMIPolyMesh& mesh,
                                                                     const VKMPolyBars& bars)
    : _mesh(&mesh) {
  std::vector<vkm::MeshEdge> edges;
  for (int bar = 1; bar <= bars.GetNbBars(); ++bar) {
    vkm::MeshEdge edge{};
    bars.GetBar(bar, edge[0], edge[1]);
    if (mesh.IsVertexValid(edge[0]) && mesh.IsVertexValid(edge[1])) edges.push_back(edge);
  }
  _chains = vkm::ChainEdges(edges);
}

VKMRef<VKMIPolyCurve> VKMPolyBarsToPolyCurveFactory::ConstructCurve(
    const VKMPolyBarsMeshVertexLineIterator& chains) {
  if (chains.End()) return nullptr;
  const std::span<const int> chain = chains._chains[chains._current];
  // A loop such as 4, 7, 9, 4 ends on its first vertex again, so only 4, 7, 9 go into the closed
  // line.
  const bool isClosed = chain.front() == chain.back();
  const auto line = VKMRef<VKMPolySurfaceVertexLine>::Adopt(
      VKMPolySurfaceVertexLine::New(chains._mesh, isClosed));
  for (const int vertex : chain.first(chain.size() - (isClosed ? 1 : 0))) line->AddVertex(vertex);
  return line;
}
