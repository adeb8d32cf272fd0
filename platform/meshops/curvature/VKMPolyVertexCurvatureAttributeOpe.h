#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

class VKMTolerance;

/// The curvatures of `VKMCloudCSMCurvatures` over two rings of every vertex of a mesh.
class VKM_EXPORT VKMPolyVertexCurvatureAttributeOpe {
public:
  /// Holds a reference on the mesh. The other arguments have no effect.
  VKMPolyVertexCurvatureAttributeOpe(VKMIPolyMesh* mesh, const VKMTolerance& /*tolerance*/,
                                     int /*flag*/)
      : _mesh(mesh) {}

  /// E_FAIL for a mesh that is null or has no triangle.
  HRESULT Run();

  /// The larger first. Raises `VKMHWBIndexOutOfRangeError` for a vertex without a value.
  void GetCurvatures(int vertex, double& first, double& second) const;

private:
  VKMRef<VKMIPolyMesh> _mesh;
  std::vector<std::optional<std::array<double, 2>>> _curvatures;
};
