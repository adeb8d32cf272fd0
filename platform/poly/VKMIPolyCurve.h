#pragma once

#include <vector>

#include "platform/poly/PolyPrecision.h"
#include "platform/poly/VKMIPolyMesh.h"

/// A counted polyline, whose vertices count from 1. A closed one lists its first vertex once.
class VKM_EXPORT VKMIPolyCurve : public VKMPolyRefCounted {
public:
  virtual int GetNbVertices() const = 0;
  /// The origin for an index out of range.
  virtual VKMMathPoint GetVertexPosition(int index) const = 0;
  /// The number of a vertex in the mesh on which the curve lies; 0 when there is none.
  virtual int GetMeshVertex(int /*index*/) const { return 0; }

  bool IsClosed() const { return _isClosed; }
  bool IsVertexValid(int index) const { return index >= 1 && index <= GetNbVertices(); }
  std::vector<VKMMathPoint> GetPositions() const;

protected:
  explicit VKMIPolyCurve(bool isClosed) : _isClosed(isClosed) {}

private:
  bool _isClosed;
};

/// A polyline that owns its points, in doubles.
class VKM_EXPORT VKMPolyLine final : public VKMIPolyCurve {
public:
  /// An empty line with one reference, the caller's. Precision and last flag have no effect.
  [[nodiscard]] static VKMPolyLine* New(Poly::Precision precision = Poly::Double,
                                        bool isClosed = false, bool flag = false);

  /// Answers the index of the new vertex.
  int AddVertex(const VKMMathPoint& position);
  int GetNbVertices() const override { return static_cast<int>(_positions.size()); }
  VKMMathPoint GetVertexPosition(int index) const override;

private:
  using VKMIPolyCurve::VKMIPolyCurve;

  std::vector<VKMMathPoint> _positions;
};

/// A polyline through vertices of a mesh, on which it holds a reference.
class VKM_EXPORT VKMPolySurfaceVertexLine final : public VKMIPolyCurve {
public:
  /// An empty line with one reference, the caller's; null for a null mesh.
  [[nodiscard]] static VKMPolySurfaceVertexLine* New(VKMIPolyMesh* mesh, bool isClosed = false,
                                                     int expectedCount = 0);

  VKMIPolyMesh& GetMesh() const { return *_mesh; }
  /// Answers the index of the new vertex, or a negative status when the mesh has no such vertex.
  int AddVertex(int meshVertex);
  int GetNbVertices() const override { return static_cast<int>(_meshVertices.size()); }
  VKMMathPoint GetVertexPosition(int index) const override;
  int GetMeshVertex(int index) const override;

private:
  VKMPolySurfaceVertexLine(VKMIPolyMesh* mesh, bool isClosed)
      : VKMIPolyCurve(isClosed), _mesh(mesh) {}

  VKMRef<VKMIPolyMesh> _mesh;
  std::vector<int> _meshVertices;
};
