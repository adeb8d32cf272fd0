#pragma once

#include <iosfwd>
#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

/// A polyline through vertices of a mesh, on which it holds a reference. It is closed when its last
/// vertex repeats its first.
class VKM_EXPORT VKMPolyMCurve {
public:
  /// A curve on a null mesh takes no vertex.
  explicit VKMPolyMCurve(VKMIPolyMesh* mesh) : _mesh(mesh) {}

  VKMIPolyMesh* GetMesh() const { return _mesh.Get(); }

  /// Fails, and appends nothing, when the mesh has no such vertex.
  HRESULT AppendVertex(int vertex);
  /// The mesh's numbers, in the order of the curve.
  const std::vector<int>& GetVertices() const { return _vertices; }
  int GetNbPoints() const { return static_cast<int>(_vertices.size()); }

  double GetLength() const;
  /// There are two points or more, and consecutive ones are distinct and joined by an edge.
  bool IsRegular() const;
  /// A heading, then one line for each point, with its vertex and position.
  void Print(std::ostream& out) const;

private:
  VKMRef<VKMIPolyMesh> _mesh;
  std::vector<int> _vertices;
};
