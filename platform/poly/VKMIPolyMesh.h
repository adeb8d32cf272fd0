#pragma once

#include <array>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMRef.h"
#include "platform/base/VKMRefCounted.h"
#include "platform/base/VKMStatus.h"
#include "platform/math/VKMMathBox.h"
#include "platform/poly/TriangleStore.h"

class VKMIPolyMesh;
class VKMIPolySurfaceVertexPositionLayer;

/// The surface under a face of a polyhedral body.
class VKM_EXPORT VKMIPolySurface : public VKMPolyRefCounted {
public:
  /// The surface as a mesh, or null. No reference is taken.
  virtual VKMIPolyMesh* GetMesh() = 0;
};

using VKMListPtrVKMIPolySurface = VKMListPtr<VKMIPolySurface>;

/// A counted triangle mesh: one of its own (`VKMPolyMeshImpl`) or the view of a cloud mesh, which
/// has the cell's numbers and shows inactive triangles too.
///
/// It follows the rules of `vkm::TriangleStore`: numbers count from 1 and removal leaves gaps.
/// A status is S_OK, or negative for a removed or unknown number; outputs are then zeros.
class VKM_EXPORT VKMIPolyMesh : public VKMIPolySurface {
public:
  /// The triangles and vertices themselves, with the queries that are not repeated here.
  virtual vkm::TriangleStore& Store() const = 0;
  VKMIPolyMesh* GetMesh() final { return this; }

  /// The counts are of valid elements; a loop over numbers runs to the largest number.
  int GetNbVertices() const { return Store().Vertices().ValidVertexCount(); }
  int GetNbTriangles() const { return Store().ValidTriangleCount(); }
  int GetMaxVertexNumber() const { return Store().Vertices().MaxVertexNumber(); }
  int GetMaxTriangleNumber() const { return Store().MaxTriangleNumber(); }
  bool IsVertexValid(int vertex) const { return Store().Vertices().IsVertexValid(vertex); }
  bool IsTriangleValid(int triangle) const { return Store().IsValid(triangle); }
  /// The valid numbers in increasing order: a snapshot to iterate over, which edits leave alone.
  std::vector<int> GetVertices() const;
  std::vector<int> GetTriangles() const { return Store().Triangles(); }

  /// Answers the next vertex number.
  int AddVertex(const VKMMathPoint& position = {});
  /// Removes its triangles too.
  HRESULT RemoveVertex(int vertex);
  VKMMathPoint GetVertexPosition(int vertex) const {
    return Store().Vertices().VertexPosition(vertex);
  }
  HRESULT GetVertexPosition(int vertex, VKMMathPoint& position) const;
  HRESULT SetVertexPosition(int vertex, const VKMMathPoint& position);
  /// Both in increasing order.
  std::vector<int> GetVertexNeighbours(int vertex) const {
    return Store().NeighbourVertices(vertex);
  }
  std::vector<int> GetVertexTriangles(int vertex) const { return Store().TrianglesAround(vertex); }

  /// Answers the next triangle number, or a negative status when a corner is no valid vertex.
  int AddTriangle(int vertexA, int vertexB, int vertexC);
  HRESULT RemoveTriangle(int triangle);
  /// Turns (a, b, c) into (a, c, b).
  HRESULT ReverseTriangle(int triangle);
  /// In stored order.
  vkm::TriangleCorners GetTriangleVertices(int triangle) const { return Store().Corners(triangle); }
  HRESULT GetTriangleVertices(int triangle, vkm::TriangleCorners& vertices) const;
  /// Neighbour k lies across the edge from corner k to the next; 0 is none.
  std::array<int, 3> GetTriangleNeighbours(int triangle) const {
    return Store().Neighbours(triangle);
  }
  /// All triangles on an edge, in increasing order.
  std::vector<int> GetBarTriangles(int vertexA, int vertexB) const {
    return Store().TrianglesOfEdge(vertexA, vertexB);
  }

  /// Of the valid vertices, used or not.
  VKMMathBox GetBoundingBox() const;
  /// Never null.
  VKMRef<VKMIPolySurfaceVertexPositionLayer> GetVertexPositionLayer();
  /// Marks the end of a construction. A mesh is always ready for use, so this changes nothing.
  HRESULT Finish(int /*first*/ = 0, int /*last*/ = 3, bool /*flag*/ = true) { return S_OK; }
};

using VKMListPtrVKMIPolyMesh = VKMListPtr<VKMIPolyMesh>;

/// The vertex positions of a mesh, on which it holds a reference.
class VKM_EXPORT VKMIPolySurfaceVertexPositionLayer : public VKMPolyRefCounted {
public:
  explicit VKMIPolySurfaceVertexPositionLayer(VKMIPolyMesh& mesh) : _mesh(&mesh) {}

  VKMIPolyMesh& GetMesh() const { return *_mesh; }
  HRESULT Get(int vertex, VKMMathPoint& position) const {
    return _mesh->GetVertexPosition(vertex, position);
  }

private:
  VKMRef<VKMIPolyMesh> _mesh;
};
