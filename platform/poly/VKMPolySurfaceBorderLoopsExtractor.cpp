/*
 * Gathers the free borders of a mesh as vertex loops, replacing those of an earlier run.
 */
#include "platform/poly/VKMPolySurfaceBorderLoopsExtractor.h"

HRESULT VKMPolySurfaceBorderLoopsExtractor::Run() {
  _loops.clear();
  const vkm::TriangleStore& store = _mesh.Store();
  if (!store.NonManifoldEdges().empty()) return E_FAIL;
  for (vkm::MeshBorder& border : store.FreeBorders()) _loops.push_back(std::move(border.vertices));
  return S_OK;
}
