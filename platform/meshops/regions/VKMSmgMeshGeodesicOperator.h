#pragma once

#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

class VKMGeoFactory;

/// The shortest path along the edges of a mesh between two of its vertices.
///
/// Paths are as short when their lengths differ by less than 1e-9 of the length, or than the
/// rounding of coordinates as large as the ends' along as many edges. Of those, the ones that
/// keep off the border between their ends come first, where there are any. Of these, the
/// outermost on either side are taken, and of the two the one whose squared distance to the
/// straight line through the ends, summed along it, is smaller. So the path is the same whichever
/// end comes first, however the vertices are numbered and whichever way the winding is read,
/// except where the two stray alike: then it is the leftmost from the start in the mesh's reading
/// of its winding. From a start inside the mesh, the sides are reckoned from its neighbour that
/// lies furthest back from the end.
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
