#pragma once

#include "platform/poly/VKMIPolyMesh.h"

/// The unit normals of a mesh, which must outlive this object. They follow its oriented order.
///
/// Each query answers S_OK, or E_FAIL and a zero vector where there is no normal: on an unknown or
/// unused element, and where the triangles have no area or cancel out.
class VKMPolyGeoUtil {
public:
  explicit VKMPolyGeoUtil(const VKMIPolyMesh& mesh) : _mesh(mesh) {}

  /// The angle-weighted mean of the triangles' normals. The flag has no effect.
  HRESULT GetVertexNormal(int vertex, VKMMathVector& normal, bool /*flag*/ = false) const {
    return Give(_mesh.Store().VertexNormal(vertex), normal);
  }
  HRESULT GetTriangleNormal(int triangle, VKMMathVector& normal) const {
    return Give(_mesh.Store().TriangleNormal(triangle), normal);
  }

private:
  static HRESULT Give(const VKMMathVector& found, VKMMathVector& normal) {
    normal = found;
    return found.IsZero() ? E_FAIL : S_OK;
  }

  const VKMIPolyMesh& _mesh;
};
