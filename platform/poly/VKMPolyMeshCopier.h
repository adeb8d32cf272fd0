#pragma once

#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

class VKM_EXPORT VKMPolyMeshCopier {
public:
  /// Appends the valid vertices and triangles of `source` to `target`, which may be the same mesh,
  /// in number order, closing gaps and merging nothing. A map that is given receives the new
  /// number at each old one, and 0 at entry 0 and in the gaps. The flag has no effect.
  static HRESULT Copy(const VKMIPolyMesh& source, VKMIPolyMesh& target,
                      std::vector<int>* vertexMap = nullptr,
                      std::vector<int>* triangleMap = nullptr, bool flag = true);
};

/// `VKMPolyMeshCopier::Copy` as an operator.
class VKMPolyMeshCopyOper {
public:
  /// No effect: the range of the vertex numbers is always known.
  void ForceComputeVertexRange(bool) {}
  HRESULT Run(const VKMIPolyMesh& source, VKMIPolyMesh& target) const {
    return VKMPolyMeshCopier::Copy(source, target);
  }
};
