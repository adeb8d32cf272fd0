/*
 * Feeds two meshes to the platform's comparison through handles that it keeps itself. SetMeshes
 * wraps the caller's meshes, and Load stores the handles before it passes their addresses on, so
 * queries make sense only after a SetMeshes that succeeded.
 */
#pragma once

#include <array>
#include <optional>

#include "platform/meshops/comparison/VKMCldResMeshCompare.h"

namespace vkm {

/// The platform's comparison together with the handles on its two meshes. A copy compares the same
/// meshes anew.
template <class Handle>
class MeshComparison {
public:
  MeshComparison() = default;
  MeshComparison(const MeshComparison& other) {
    if (other._inputs) Load(*other._inputs);
  }
  MeshComparison& operator=(const MeshComparison&) = delete;

  template <class Mesh>
  int SetMeshes(Mesh* reference, double referenceTolerance, Mesh* source, double sourceTolerance) {
    if (!reference || !source) return 1;
    return Load({Handle(*reference), referenceTolerance, Handle(*source), sourceTolerance});
  }

  VKMCldResMeshCompare& Queries() { return _compare; }

private:
  struct Inputs {
    Handle reference;
    double referenceTolerance;
    Handle source;
    double sourceTolerance;
  };

  int Load(const Inputs& inputs) {
    using Handles = std::array<VKMCloudProjection::T_Mesh*, 1>;
    // The comparison gets addresses, so they must be those of the kept handles, not of a temporary
    // Inputs or of the object being copied.
    Inputs& kept = _inputs.emplace(inputs);
    return _compare.SetMeshes(Handles{&kept.reference}, kept.referenceTolerance,
                              Handles{&kept.source}, kept.sourceTolerance);
  }

  std::optional<Inputs> _inputs;
  VKMCldResMeshCompare _compare;
};

}  // namespace vkm
