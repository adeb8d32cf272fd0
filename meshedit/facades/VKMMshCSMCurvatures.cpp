/*
 * Estimates curvatures at the vertices of a polyhedral mesh by handing an adapter over its store
 * to the cloud estimator.
 */
#include "VKMMshCSMCurvatures.h"

#include <memory>

#include "platform/meshops/curvature/CurvatureMesh.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace {

class VKMMshCSMMeshAdapter final : public vkm::CurvatureMesh {
public:
  explicit VKMMshCSMMeshAdapter(VKMIPolyMesh& mesh) : CurvatureMesh(mesh.Store()), _mesh(&mesh) {}

private:
  // The base class works on the mesh's store, so this reference keeps the mesh alive along with
  // the adapter.
  VKMRef<VKMIPolyMesh> _mesh;
};

class VKMMshCSMCurvaturesImpl final : public VKMMshCSMCurvatures {
public:
  void SetMesh(VKMIPolyMesh* mesh) override {
    if (!mesh) return;
    _mesh = std::make_unique<VKMMshCSMMeshAdapter>(*mesh);
    _estimator.LoadMesh(_mesh.get());
  }

  int GetCurvatures(int vertex, double radius, double& first, double& second,
                    double* firstDirection, double* secondDirection) override {
    // Both curvatures read zero if the estimator fails before writing them; the direction arrays
    // get no such default.
    first = second = 0.0;
    return _estimator.GetCurvatures(vertex, radius, first, second, firstDirection, secondDirection);
  }

private:
  // Declared before the estimator, and so destroyed after it.
  std::unique_ptr<VKMMshCSMMeshAdapter> _mesh;
  VKMCloudCSMCurvatures _estimator;
};

}  // namespace

VKMMshCSMCurvatures* VKMMshCSMCurvatures::NewOper() { return new VKMMshCSMCurvaturesImpl; }

VKMMshCSMCurvatures::~VKMMshCSMCurvatures() = default;
