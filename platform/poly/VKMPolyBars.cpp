/*
 * Keeps pairs of vertex numbers under bar numbers, and refills them from the edges of a mesh.
 */
#include "platform/poly/VKMPolyBars.h"

HRESULT VKMPolyBars::AddBar(int vertexA, int vertexB, int& bar) {
  bar = 0;
  if (vertexA < 1 || vertexB < 1) return E_INVALIDARG;
  _bars.push_back({vertexA, vertexB});
  // The size after the append is the new number: the pair at index 0 is bar 1.
  bar = GetNbBars();
  return S_OK;
}

HRESULT VKMPolyBars::GetBar(int bar, int& vertexA, int& vertexB) const {
  vertexA = vertexB = 0;
  if (bar < 1 || bar > GetNbBars()) return E_FAIL;
  vertexA = _bars[bar - 1][0];
  vertexB = _bars[bar - 1][1];
  return S_OK;
}

HRESULT VKMPolyBarsExtractor::Run(const VKMIPolyMesh& mesh, VKMPolyBars& bars) {
  bars.Clear();
  int bar = 0;
  for (const auto& [low, high] : mesh.Store().Edges()) bars.AddBar(low, high, bar);
  return S_OK;
}
