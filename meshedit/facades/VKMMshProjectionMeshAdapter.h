#pragma once

#include "platform/cloud/projection/PolyMeshHandle.h"

/// A polyhedral mesh as the platform's projection sees it. Its normals follow the mesh's oriented
/// order, so that they agree across a triangle that is wound against its neighbours, and a mean of
/// them on an edge or about a vertex is a normal of the surface there.
class VKMMshProjectionMeshAdapter final : public vkm::PolyMeshHandle {
public:
  using PolyMeshHandle::PolyMeshHandle;

  VKMMathVector GetTriangleNormal(int triangle) const override {
    return Mesh().Store().TriangleNormal(triangle);
  }
};
