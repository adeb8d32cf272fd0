#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/meshops/internal/SurfacePath.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace vkm {

/// Makes cuts into edges of a copy of a mesh, which only `Commit` changes. Vertices have the
/// numbers of the copy.
class MeshCutter {
public:
  /// An edge of the cut, in its direction. Earlier cuts have lower ranks.
  struct Cut {
    MeshEdge edge;
    int rank;
  };

  /// The mesh has triangles, all finite. A point goes onto the mesh's own vertices and edges within
  /// `resolution`, and with `mergesPoints` onto inserted vertices too.
  MeshCutter(VKMIPolyMesh& mesh, double resolution, bool mergesPoints);

  /// The copy of a vertex of the mesh, or 0.
  int CopyOf(int vertex) const;
  /// The vertex at the nearest point of the mesh, made if need be; 0 when there is no such point.
  /// Points are inserted before any cut is made, so that a cut passes through those on its way.
  int Insert(const VKMMathPoint& point);
  /// Cuts between the neighbouring vertices of each list.
  bool CutAlong(std::span<const std::vector<int>> polylines);
  bool CrossesNonManifoldEdge() const;

  /// Writes the splits into the mesh, and answers the cuts by rank, in the mesh's numbers.
  std::vector<Cut> Commit();

private:
  VKMMathPoint Position(int vertex) const { return _copy->GetVertexPosition(vertex); }
  double Reach(int vertex) const;
  bool IsInsideOneTriangle(std::span<const int> trianglesOfEdge) const;

  void AddPart(int triangle, const TriangleCorners& corners);
  int SplitTriangle(int triangle, const VKMMathPoint& position);
  int SplitEdge(const MeshEdge& edge, const VKMMathPoint& position);
  void ImproveAround(int vertex);

  bool Join(int from, int to, const VKMMathVector& normal);
  bool Imprint(std::span<const PathPoint> path);

  VKMIPolyMesh& _mesh;
  VKMRef<VKMIPolyMesh> _copy;
  TriangleStore& _store;
  std::vector<int> _ownVertices;   // of the mesh; entry i is vertex i + 1 of the copy
  std::vector<int> _ownTriangles;  // likewise
  std::vector<int> _parents;       // for each triangle of the copy, the one that it was split from
  double _resolution;
  double _rounding;
  bool _mergesPoints;
  std::map<std::uint64_t, Cut> _cuts;
  int _nextRank = 0;
};

}  // namespace vkm
