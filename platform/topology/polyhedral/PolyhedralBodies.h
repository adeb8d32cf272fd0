#pragma once

// The tie between polyhedral bodies and B-rep bodies with mesh faces and polyline edges.

#include "platform/base/VKMExport.h"
#include "platform/base/VKMRef.h"

class VKMBody;
class VKMGeoFactory;
class VKMIPolyCurve;
class VKMIPolyMesh;
class VKMPolyBody;
class VKMTopology;

namespace vkm {

/// A B-rep body on copies of the meshes and polylines, with one cell for each polyhedral one.
///
/// Faces that edges connect form one domain, with the sense +1: a lump when the body's domain
/// dimension is 3, or is not set and the faces are closed, and otherwise a shell. Edges that bound
/// no face form wires. Nothing is checked.
VKM_EXPORT VKMBody* BuildPolyhedralBody(VKMGeoFactory& factory, const VKMPolyBody& source);

/// +1 when a line along edges of the mesh has the mesh on its left, else -1.
short OrientationOn(const VKMIPolyMesh& mesh, const VKMIPolyCurve& line);

/// Whether some face reached is a mesh or some edge a polyline.
VKM_EXPORT bool IsPolyhedral(const VKMTopology& topology);

}  // namespace vkm

/// Reads a polyhedral B-rep body back.
class VKM_EXPORT VKMPGMPolyBodyAdapter {
public:
  explicit VKMPGMPolyBodyAdapter(const VKMBody& body) : _body(&body) {}

  /// A new polyhedral body, which depends on neither the adapter nor the B-rep body. The mesh of a
  /// face whose sense is -1 is turned over.
  VKMRef<VKMPolyBody> GetPolyBody() const;

private:
  const VKMBody* _body;
};
