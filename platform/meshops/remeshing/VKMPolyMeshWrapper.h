#pragma once

#include <memory>

#include "platform/poly/VKMIPolyMesh.h"

class VKMSoftwareConfiguration;
class VKMTolerance;

/// An alpha wrap: a closed, manifold, outward mesh round any triangle soup. Alpha is the mesh size,
/// and the wrap's vertices lie a thirtieth of it from the input.
///
/// The soup is wrapped in its own frame (`FindOwnFrame`), in the order of its triangles' places
/// there, so the order of the faces, their first corners, their winding and the numbers of the
/// points change nothing. A copy turned, moved or scaled is wrapped from points that differ by
/// their rounding, and may take other triangles: on a block with a ball, 970 for 972, with the
/// volume 1e-5 apart.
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
