#pragma once

#include <span>
#include <vector>

#include "platform/poly/IndexedMesh.h"
#include "platform/poly/PolyPrecision.h"
#include "platform/poly/VKMIPolyMesh.h"

/// A polyhedral mesh that owns its vertices, in doubles.
class VKM_EXPORT VKMPolyMeshImpl final : public VKMIPolyMesh, private vkm::VertexSource {
public:
  /// An empty mesh with one reference, the caller's; never null. The arguments have no effect.
  /// `vkm::MakePolyMesh` gives the same in a handle.
  [[nodiscard]] static VKMPolyMeshImpl* New(Poly::Precision precision = Poly::Double,
                                            bool firstFlag = false, bool secondFlag = false);

  vkm::TriangleStore& Store() const override { return _store; }
  bool IsVertexValid(int vertex) const override {
    return vertex >= 1 && vertex <= MaxVertexNumber() && !_isErased[vertex - 1];
  }

private:
  VKMPolyMeshImpl() : _store(*this) {}

  int MaxVertexNumber() const override { return static_cast<int>(_positions.size()); }
  int ValidVertexCount() const override { return MaxVertexNumber() - _erasedCount; }
  VKMMathPoint VertexPosition(int vertex) const override;
  int AppendVertex(const VKMMathPoint& position) override;
  void MoveVertex(int vertex, const VKMMathPoint& position) override;
  void EraseVertex(int vertex) override;

  std::vector<VKMMathPoint> _positions;
  std::vector<bool> _isErased;
  int _erasedCount = 0;
  mutable vkm::TriangleStore _store;
};

namespace vkm {

/// A new mesh, in which point i of the arrays is vertex i + 1. Null when an index is out of range.
VKM_EXPORT VKMRef<VKMIPolyMesh> MakePolyMesh(const IndexedMesh& arrays = {});

/// A new mesh of some triangles of a mesh, in that order, with the vertices that they use in the
/// order in which they first use them.
VKM_EXPORT VKMRef<VKMIPolyMesh> ExtractMesh(const VKMIPolyMesh& mesh,
                                            std::span<const int> triangles);

}  // namespace vkm
