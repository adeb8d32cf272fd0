#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMRef.h"
#include "platform/cloud/VKMCldUniCell.h"
#include "platform/poly/IndexedMesh.h"
#include "platform/poly/VKMIPolyMesh.h"

class VKMCldSetOfScans;
class VKMCldSubPolygon;

/// A mesh, or a part of one, as plain arrays in position, triangle and stored corner order.
struct VKMCldMeshArrays : vkm::IndexedMesh {
  std::vector<int> pointNumbers;     ///< In step with `points`.
  std::vector<int> indexOfPosition;  ///< At each position, its index in `points` or -1.
};

/// A triangle mesh. Its *vertices* are the cell's positions, so `GetPointAt(vertex)` reads one.
///
/// Triangles count from 1 and obey the rules of `vkm::TriangleStore`, where each forwarded call is
/// described in full. A *valid* triangle is one not removed; an *active* one also has three active
/// corners. Side k runs from corner k to corner (k + 1) mod 3.
class VKM_EXPORT VKMCldPolygon : public VKMCldUniCell {
  VKM_DECLARE_GEOMETRY(VKMCldPolygon, VKMCldUniCell, 0xd214005)

  using Corners = vkm::TriangleCorners;
  using Scope = vkm::TriangleStore::Scope;

  ~VKMCldPolygon() override;

  /// For code that serves cloud meshes and polyhedral meshes alike, and for the rarer queries.
  const vkm::TriangleStore& GetTriangleStore() const { return _store; }
  /// The same triangles and vertices under the same numbers, inactive ones included; a write on
  /// either side is seen on the other. Takes constant time, and keeps the mesh from being freed.
  VKMRef<VKMIPolyMesh> GetPolyMesh() const;

  // Triangles

  /// The highest triangle number, removed triangles included.
  int GetTriangleCount() const { return _store.MaxTriangleNumber(); }
  int GetValidTriangleCount() const { return _store.ValidTriangleCount(); }
  /// Takes a pass over the mesh when a vertex is inactive.
  int GetActiveTriangleCount() const;
  bool IsTriangleValid(int triangle) const { return _store.IsValid(triangle); }
  bool IsTriangleActive(int triangle) const { return _store.IsActive(triangle); }
  /// The triangle numbers, rising.
  std::vector<int> GetValidTriangles() const { return _store.Triangles(Scope::Valid); }
  std::vector<int> GetActiveTriangles() const { return _store.Triangles(Scope::Active); }

  /// Three vertices, and their coordinates, in stored order.
  Corners GetCorners(int triangle) const { return _store.Corners(triangle); }
  std::array<VKMMathPoint, 3> GetCornerPoints(int triangle) const {
    return _store.CornerPositions(triangle);
  }

  /// As `GetRecordAt` and `SetRecordAt`, for the slot of a valid triangle.
  VKMCldAttribute* GetTriangleRecord(int triangle) const;
  bool SetTriangleRecord(int triangle, VKMCldAttribute* head);

  // Edits

  /// Answers the next triangle number, or 0 when a corner is no valid vertex.
  int AddTriangle(const Corners& corners) { return _store.AddTriangle(corners); }
  int AddTriangle(int a, int b, int c) { return AddTriangle({a, b, c}); }
  bool SetTriangle(int triangle, const Corners& corners) {
    return _store.SetTriangle(triangle, corners);
  }
  bool RemoveTriangle(int triangle) { return _store.RemoveTriangle(triangle); }
  bool RemovePointAt(int vertex) override { return _store.RemoveVertex(vertex); }
  /// The two triangles keep their numbers and winding. Refused unless there are exactly two.
  bool FlipEdge(int vertexA, int vertexB) { return _store.FlipEdge(vertexA, vertexB); }
  /// Turns the mesh over, as `vkm::TriangleStore::ReverseAll` does: a mesh of one winding has every
  /// triangle reversed, and a piece of mixed winding comes out wound one way, against its reading.
  void ReverseAllTriangles() { _store.ReverseAll(); }
  /// Between these two calls the orientation flags stay as they are.
  void BeginEdit() { _store.BeginEdit(); }
  void EndEdit() { _store.EndEdit(); }

  // Arrays

  /// Appends new points, and triangles that index them from 0; nothing is merged. Answers false,
  /// and adds nothing, when an index is out of range.
  bool AddArrays(const vkm::IndexedMesh& arrays);
  /// Three coordinates for each point and three indices for each triangle.
  bool AddArrays(std::span<const double> xyz, std::span<const int> triangles);
  bool AddArrays(std::span<const float> xyz, std::span<const int> triangles);
  /// The valid or the active vertices, used or not, and triangles.
  VKMCldMeshArrays GetArrays(Scope scope = Scope::Valid) const;

  // Adjacency, which ignores winding and activity

  /// The triangle across each side: 0 on a border and on an edge of three or more triangles.
  std::array<int, 3> GetNeighbours(int triangle) const { return _store.Neighbours(triangle); }
  int GetNeighbourAcross(int triangle, int vertexA, int vertexB) const {
    return _store.NeighbourAcross(triangle, vertexA, vertexB);
  }
  /// These three lists rise.
  std::vector<int> GetTrianglesAround(int vertex) const { return _store.TrianglesAround(vertex); }
  std::vector<int> GetTrianglesOfEdge(int vertexA, int vertexB) const {
    return _store.TrianglesOfEdge(vertexA, vertexB);
  }
  std::vector<int> GetNeighbourVertices(int vertex) const {
    return _store.NeighbourVertices(vertex);
  }
  /// Whether a valid triangle has the vertex as a corner.
  bool IsVertexUsed(int vertex) const { return _store.IsVertexUsed(vertex); }
  std::vector<vkm::MeshEdge> GetNonManifoldEdges(Scope scope = Scope::Valid) const {
    return _store.NonManifoldEdges(scope);
  }
  /// There is a valid triangle, and none lacks a neighbour.
  bool IsClosed() const { return _store.IsClosed(); }

  // Orientation and normals. Normals are unit, follow the oriented order and are zero for none.

  /// True when the oriented order is the stored one, false when it is (0, 2, 1).
  bool GetOrientationFlag(int triangle) const { return _store.OrientationFlag(triangle); }
  Corners GetOrientedCorners(int triangle) const { return _store.OrientedCorners(triangle); }
  bool IsOriented() const { return _store.IsOriented(); }
  VKMMathVector GetTriangleNormal(int triangle) const { return _store.TriangleNormal(triangle); }
  VKMMathVector GetEdgeNormal(int vertexA, int vertexB) const {
    return _store.EdgeNormal(vertexA, vertexB);
  }
  VKMMathVector GetVertexNormal(int vertex) const { return _store.VertexNormal(vertex); }

  /// The nearest point of the active triangles, no further than `maxDistance` unless that is 0.
  std::optional<vkm::MeshLocation> GetNearestLocation(const VKMMathPoint& point,
                                                      double maxDistance = 0.0) const {
    return _store.NearestLocation(point, maxDistance);
  }

  // New cells, in the mesh's factory and on its point set, and in no body

  /// The edges with exactly one valid triangle, or null when there is none. A loop is a closed
  /// scan whose last point number repeats its first; a chain that ends at a non-manifold edge is an
  /// open one. They run **against** the oriented edges of their triangles, in the same order and
  /// from the same points at every call. Removing the set with mode 1 removes its scans.
  VKMCldSetOfScans* CreateFreeBorders() const;
  /// A mesh of the valid ones among `triangles`, each once, in that order and in stored corner
  /// order. Its vertices keep their order, data and point attributes. Null when there is none.
  VKMCldPolygon* CreateSubMesh(std::span<const int> triangles) const;
  /// One such sub-mesh for each set of triangles that neighbours connect, even if there is one.
  std::vector<VKMCldPolygon*> CreateConnectedMeshes() const;

protected:
  explicit VKMCldPolygon(VKMCldSetOfPoints& pointSet);
  void FreeContents() override;
  void CopyPointsTo(VKMCldSetOfPoints& target, PointCopies& copies) override;
  /// Drops all triangles and vertices; both numberings start again at 1.
  void ClearMesh();

private:
  friend class VKMGeoFactory;
  friend class VKMCldSetOfPoints;
  friend class VKMCldSubPolygon;
  class Vertices;
  class View;

  void CollectCells(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const override;
  void PositionsRenumbered(std::span<const int> newPositions) override;
  /// The tables give the new number at each old one, or 0.
  virtual void MeshRenumbered(std::span<const int> newVertices, std::span<const int> newTriangles);
  /// The valid triangles of a sub-mesh, each once and in the order given, and their vertices,
  /// each once and rising.
  struct TakenTriangles {
    std::vector<Corners> corners;
    std::vector<int> vertices;
  };
  /// A list that holds at least one in this many of the triangles is taken through marks sized by
  /// the whole mesh; a shorter one, as one of thousands of small pieces, through sets of its own.
  static constexpr std::ptrdiff_t kLargestShareDivisor = 8;
  TakenTriangles TakeBySets(std::span<const int> triangles) const;
  TakenTriangles TakeByMarks(std::span<const int> triangles) const;
  void FollowMoves();
  void StopFollowingMoves();
  void PointMoved(int number);

  std::unique_ptr<Vertices> _vertices;
  vkm::TriangleStore _store;
  vkm::SlotTable<VKMCldAttribute*> _triangleRecords;
  std::vector<VKMCldSubPolygon*> _subPolygons;
  mutable VKMIPolyMesh* _view = nullptr;  // while a caller holds one
  bool _followsMoves = false;
};

using VKMListPtrVKMCldPolygon = VKMListPtr<VKMCldPolygon>;
