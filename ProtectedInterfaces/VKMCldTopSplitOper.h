#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMGeoFactory;

/// Cuts a mesh by a tool mesh, and keeps one side. Neither mesh changes.
///
/// The boolean is tried first. When it gives nothing, the mesh is trimmed along the intersection
/// lines and every other piece is kept, in floats. That fallback goes by the rank that
/// `VKMPolyTrimOper` gives a piece, **so its side can differ from the boolean's**. Setting the
/// environment variable TEST_POLY_BOOLEAN_Kvr turns it off.
class VKM_EXPORT VKMCldTopSplitOper {
public:
  explicit VKMCldTopSplitOper(VKMGeoFactory* factory) : _factory(factory) {}

  /// Mode 0 keeps what lies in front of the tool's normals, or the pieces 0, 2, 4, ... Any other
  /// mode keeps the rest.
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
