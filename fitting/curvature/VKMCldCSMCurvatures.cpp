/*
 * Estimates the two principal curvatures at a mesh vertex and reduces such a pair to a single
 * number. LoadMesh wraps the mesh in an adapter for the estimator and must come before
 * GetCurvatures, which otherwise answers 1 with both curvatures zero. The adapter only refers to
 * the mesh, so the mesh must outlive its use here.
 */
#include "VKMCldCSMCurvatures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/VKMEnvironment.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/curvature/CurvatureMesh.h"

namespace {

class VKMCldCSMMeshAdapter final : public vkm::CurvatureMesh {
public:
  explicit VKMCldCSMMeshAdapter(const VKMCldPolygon& mesh)
      : CurvatureMesh(mesh.GetTriangleStore()), _mesh(mesh) {}

  /// The longest side of the triangles round the vertex; 0, which the estimator refuses, for none.
  double LocalRadius(int vertex) const {
    double longest = 0;
    for (const int triangle : _mesh.GetTrianglesAround(vertex)) {
      const auto [a, b, c] = _mesh.GetCornerPoints(triangle);
      longest = std::max({longest, a.DistanceTo(b), b.DistanceTo(c), c.DistanceTo(a)});
    }
    return longest;
  }

private:
  const VKMCldPolygon& _mesh;
};

class VKMCldCSMCurvaturesImpl final : public VKMCldCSMCurvatures {
public:
  void LoadMesh(VKMCldPolygon* mesh) override {
    // A null mesh is ignored, and one loaded earlier stays in use.
    if (!mesh) return;
    mesh->Load(VKMCldData::Neighbours);
    _adapter = std::make_unique<VKMCldCSMMeshAdapter>(*mesh);
    _estimator.LoadMesh(_adapter.get());
  }

  int GetCurvatures(int vertex, double radius, double& first, double& second,
                    double* firstDirection, double* secondDirection) override {
    first = second = 0;
    if (!_adapter) return 1;
    // When this variable is set, the caller's radius is ignored in favour of the longest side
    // round the vertex.
    if (VKMGetEnv("CLD_Curvature_LocalRadius")) radius = _adapter->LocalRadius(vertex);
    return _estimator.GetCurvatures(vertex, radius, first, second, firstDirection, secondDirection);
  }

private:
  // Declared before the estimator so as to be destroyed after it, since the estimator is given a
  // bare pointer to it.
  std::unique_ptr<VKMCldCSMMeshAdapter> _adapter;
  VKMCloudCSMCurvatures _estimator;
};

}  // namespace

// The caller owns the new object.
VKMCldCSMCurvatures* VKMCldCSMCurvatures::NewOper() { return new VKMCldCSMCurvaturesImpl; }

// For 3 and -5: maximum 3, minimum -5, absolute 5 (8 with the variable set), mean -1 and Gaussian
// -15. Any other type gives 0.
double VKMCldCSMCurvatures::EvalCurvature(CurvatureType type, double first, double second) {
  switch (type) {
    case Maximum:
      return std::max(first, second);
    case Minimum:
      return std::min(first, second);
    case Absolute:
      return VKMGetEnv("CLD_Curvature_NewAbsolute") ? std::abs(first) + std::abs(second)
                                                    : std::max(std::abs(first), std::abs(second));
    case Mean:
      return (first + second) / 2;
    case Gaussian:
      return first * second;
  }
  return 0;
}
