#pragma once

#include "platform/base/VKMExport.h"
#include "platform/poly/VKMIPolyMesh.h"

class VKMCldPolygon;

/// The union or intersection of two cloud meshes. **The result replaces the first mesh.**
///
/// The inside of a mesh lies behind its normals; see `VKMPolyBooleanOper` for open meshes.
class VKM_EXPORT VKMCldBooleanOper {
public:
  /// Keeps both meshes alive. Either may be null, which makes the run fail.
  VKMCldBooleanOper(VKMCldPolygon* first, VKMCldPolygon* second);

  /// 0, the default, and 1 are the union; 2 is the intersection.
  void SetBooleanOperation(int code) { _operation = code; }

  /// S_OK, or a negative status: E_FAIL for a missing mesh or an error of the platform.
  HRESULT Run();

private:
  int _operation = 0;
  VKMRef<VKMIPolyMesh> _first;
  VKMRef<VKMIPolyMesh> _second;
};
