#pragma once

#include "platform/cloud/VKMCldAttribute.h"

class VKMEdge;
class VKMFace;
class VKMVertex;

/// An origin record of a vertex: where on a tessellated body it lies.
///
/// The slot of a vertex holds a chain of these, with one for each face at it. The cell owns the
/// chain, and the body the faces, edges and vertices. A record ignores what its class does not
/// hold, and answers null or 0 for it.
class VKM_EXPORT VKMCldTessVertexInfo : public VKMCldAttribute {
public:
  /// The link to the next record of the chain, which a copy shares.
  VKMCldTessVertexInfo*& Next() { return _next; }
  VKMCldTessVertexInfo* GetNextRecord() const final { return _next; }

  virtual void SetFace(VKMFace*) {}
  virtual VKMFace* GetFace() const { return nullptr; }
  /// The arrays hold u and v.
  virtual void SetUVParameters(const double*) {}
  virtual void SetUVParameters(double, double) {}
  virtual void GetUVParameters(double* uv) const {
    if (uv) GetUVParameters(uv[0], uv[1]);
  }
  virtual void GetUVParameters(double& u, double& v) const { u = v = 0.0; }

  virtual void SetEdge(VKMEdge*) {}
  virtual VKMEdge* GetEdge() const { return nullptr; }
  /// The parameter on the edge's curve.
  virtual void SetWParameter(double) {}
  virtual double GetWParameter() const { return 0.0; }
  /// True once the projection operator has converted the record.
  virtual bool IsPrjInfoEdge() const { return false; }

  virtual void SetVertex(VKMVertex*) {}
  virtual VKMVertex* GetVertex() const { return nullptr; }

private:
  VKMCldTessVertexInfo* _next = nullptr;
};
