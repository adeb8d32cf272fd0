#pragma once

#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

/// The border loops of a mesh, which must outlive this object.
class VKM_EXPORT VKMPolySurfaceBorderLoopsExtractor {
public:
  explicit VKMPolySurfaceBorderLoopsExtractor(const VKMIPolyMesh& mesh) : _mesh(mesh) {}

  /// Fails, with no loop, on a non-manifold edge. A closed mesh is a success with no loop.
  HRESULT Run();

  /// The vertex numbers of each loop, along the oriented order of its triangles. The first vertex
  /// is not repeated.
  const std::vector<std::vector<int>>& GetLoops() const { return _loops; }
  int GetNbLoops() const { return static_cast<int>(_loops.size()); }

private:
  const VKMIPolyMesh& _mesh;
  std::vector<std::vector<int>> _loops;
};
