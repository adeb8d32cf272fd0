#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMGeoFactory;

/// Cuts a mesh by a tool mesh, and keeps one side. Neither mesh changes.
///
/// The boolean is tried first. When it gives nothing, the mesh is trimmed along the intersection
/// lines and the pieces of one side of the cuts are kept, in floats, however many each side has.
/// That fallback goes by the sides that `VKMPolyTrimOper` gives its pieces, which change at each
/// cut and do not look at the tool's normals, **so its side can differ from the boolean's**.
/// Setting the environment variable TEST_POLY_BOOLEAN_Kvr turns it off.
class VKM_EXPORT VKMCldTopSplitOper {
public:
  explicit VKMCldTopSplitOper(VKMGeoFactory* factory) : _factory(factory) {}

  /// Mode 0 keeps what lies in front of the tool's normals or, in the fallback, the pieces of the
  /// side that has the most. Any other mode keeps the rest.
  void SetEvaluationMode(int mode) { _mode = mode; }

  /// Forgets the previous result. S_OK without a result when nothing is kept, or when an open tool
  /// misses the mesh.
  HRESULT Run(VKMCldPolygon* mesh, VKMCldPolygon* tool);

  /// A body of meshes, which is the caller's, or null.
  VKMCldBody* GetResult();

private:
  VKMCldBody* _result = nullptr;
  VKMGeoFactory* _factory;
  int _mode = 0;
};
