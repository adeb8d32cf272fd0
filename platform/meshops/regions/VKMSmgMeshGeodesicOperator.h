#pragma once

#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

class VKMGeoFactory;

/// The shortest path along the edges of a mesh between two of its vertices. Of paths as short, to
/// rounding, it takes those that keep off the border between their ends, and of them the leftmost
/// in the mesh's reading of its winding.
class VKM_EXPORT VKMSmgMeshGeodesicOperator {
public:
  /// Holds a reference on the mesh. Nothing is made in the factory.
  VKMSmgMeshGeodesicOperator(VKMGeoFactory* /*factory*/, VKMIPolyMesh* mesh) : _mesh(mesh) {}

  void SetStartExtremity(int vertex) { _start = vertex; }
  void SetEndExtremity(int vertex) { _end = vertex; }

  /// Answers 0 when done, and non-zero for a null mesh, a bad vertex or when there is no path.
  int Run();

  /// The vertex numbers from start to end, both included; empty unless the last run was done.
  const std::vector<int>& GetShortestPath() const { return _path; }

private:
  VKMRef<VKMIPolyMesh> _mesh;
  int _start = 0;
  int _end = 0;
  std::vector<int> _path;
};
