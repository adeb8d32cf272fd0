#pragma once

#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

/// Finds **every** border loop of a mesh, the outer one too. The mesh must outlive this object.
class VKM_EXPORT VKMPolyGetHolesOper {
public:
  explicit VKMPolyGetHolesOper(const VKMIPolyMesh& mesh) : _mesh(mesh) {}

  /// Fails, with no hole, on a non-manifold edge. A closed mesh is a success with no hole.
  HRESULT Run();

  int GetNbHoles() const { return static_cast<int>(_holes.size()); }
  /// The vertex numbers of a hole, along the oriented order of its triangles; empty for an unknown
  /// hole. Holes count from 1, in a repeatable order. No vertex comes twice, not even the first,
  /// and no position either: borders that touch at a vertex, or at two vertices with exactly the
  /// same position, are split there. Only after such twins are merged do the patches of the split
  /// loops join the mesh at that point.
  VKMRawCollint GetHole(int hole) const {
    return hole >= 1 && hole <= GetNbHoles() ? _holes[hole - 1] : VKMRawCollint();
  }

private:
  const VKMIPolyMesh& _mesh;
  std::vector<VKMRawCollint> _holes;
};
