/*
 * Run estimates the curvatures once and stores them by vertex number less one, and GetCurvatures
 * only reads them back, so Run must succeed first.
 */
#include "platform/meshops/curvature/VKMPolyVertexCurvatureAttributeOpe.h"

#include "platform/base/VKMError.h"
#include "platform/meshops/curvature/CurvatureMesh.h"

HRESULT VKMPolyVertexCurvatureAttributeOpe::Run() {
  constexpr int kRings = 2;
  // Cleared before the check, so a failed run leaves no earlier results to read.
  _curvatures.clear();
  if (!_mesh || _mesh->GetNbTriangles() == 0) return E_FAIL;

  const vkm::CurvatureMesh mesh(_mesh->Store());
  VKMCloudCSMCurvatures estimator;
  estimator.LoadMesh(&mesh);
  _curvatures.resize(mesh.GetNbPoints());
  for (const int vertex : _mesh->GetVertices()) {
    std::array<double, 2> pair{};
    if (estimator.GetCurvaturesOverRings(vertex, kRings, pair[0], pair[1], nullptr, nullptr) == 0) {
      // A vertex whose estimate fails keeps an empty entry, which GetCurvatures raises as an index
      // error.
      _curvatures[vertex - 1] = pair;
    }
  }
  return S_OK;
}

void VKMPolyVertexCurvatureAttributeOpe::GetCurvatures(int vertex, double& first,
                                                       double& second) const {
  const int count = static_cast<int>(_curvatures.size());
  vkm::CheckIndex(vertex, count);
  const auto& pair = _curvatures[vertex - 1];
  if (!pair) vkm::ThrowIndexError(vertex, count);
  first = (*pair)[0];
  second = (*pair)[1];
}
