#pragma once

#include <memory>

#include "platform/poly/VKMIPolyMesh.h"

class VKMSoftwareConfiguration;
class VKMTolerance;

/// An alpha wrap: a closed, manifold, outward mesh round any triangle soup. Alpha is the mesh size,
/// and the wrap's vertices lie a thirtieth of it from the input.
class VKM_EXPORT VKMPolyMeshWrapper {
public:
  /// The meshes must outlive the run. The input may be null.
  VKMPolyMeshWrapper(const VKMIPolyMesh* input, VKMIPolyMesh& output, double meshSize)
      : _input(input), _output(output), _meshSize(meshSize) {}

  /// Replaces the contents of the output mesh. Negative, with no change, for an input that is not
  /// finite or has no area, and for a size that is not positive or would give over a hundred
  /// million triangles.
  HRESULT Run();

private:
  const VKMIPolyMesh* _input;
  VKMIPolyMesh& _output;
  double _meshSize;
};

/// Never null. Configuration and tolerance have no effect.
VKM_EXPORT std::unique_ptr<VKMPolyMeshWrapper> VKMCreateVKMPolyMeshWrapper(
    VKMSoftwareConfiguration* configuration, const VKMTolerance& tolerance,
    const VKMIPolyMesh* input, VKMIPolyMesh& output, double meshSize);
