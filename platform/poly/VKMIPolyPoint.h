#pragma once

#include "platform/poly/VKMIPolyCurve.h"
#include "platform/poly/VKMIPolyMesh.h"

/// The counted point under a vertex of a polyhedral body. It follows the geometry that it lies on.
class VKM_EXPORT VKMIPolyPoint : public VKMPolyRefCounted {
public:
  virtual VKMMathPoint GetPosition() const = 0;
};

/// A vertex of a mesh, on which it holds a reference.
class VKM_EXPORT VKMPolySurfaceVertex final : public VKMIPolyPoint {
public:
  /// With one reference, the caller's; null when there is no such vertex.
  [[nodiscard]] static VKMPolySurfaceVertex* New(VKMIPolyMesh* mesh, int vertex) {
    return mesh && mesh->IsVertexValid(vertex) ? new VKMPolySurfaceVertex(mesh, vertex) : nullptr;
  }

  VKMIPolyMesh& GetMesh() const { return *_mesh; }
  int GetMeshVertex() const { return _vertex; }
  VKMMathPoint GetPosition() const override { return _mesh->GetVertexPosition(_vertex); }

private:
  VKMPolySurfaceVertex(VKMIPolyMesh* mesh, int vertex) : _mesh(mesh), _vertex(vertex) {}

  VKMRef<VKMIPolyMesh> _mesh;
  int _vertex;
};

/// A vertex of a curve, on which it holds a reference.
class VKM_EXPORT VKMPolyCurveVertex final : public VKMIPolyPoint {
public:
  /// With one reference, the caller's; null when there is no such vertex.
  [[nodiscard]] static VKMPolyCurveVertex* New(VKMIPolyCurve* curve, int index) {
    return curve && curve->IsVertexValid(index) ? new VKMPolyCurveVertex(curve, index) : nullptr;
  }

  VKMMathPoint GetPosition() const override { return _curve->GetVertexPosition(_index); }

private:
  VKMPolyCurveVertex(VKMIPolyCurve* curve, int index) : _curve(curve), _index(index) {}

  VKMRef<VKMIPolyCurve> _curve;
  int _index;
};
