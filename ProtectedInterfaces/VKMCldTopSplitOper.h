#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMGeoFactory;

/// Cuts a mesh by a tool mesh, and keeps one side. Neither mesh changes.
///
/// The tool is read in its outward orientation (see `VKMCldTopBooleanOper`), whatever its stored
/// winding. The boolean is tried first. When it gives nothing, the mesh is trimmed along the
/// intersection lines and each piece, in floats, gets its own side: that of the tool's normals
/// where it leaves the tool, by the length of its cuts there, or for a piece that no cut reaches,
/// or whose cuts disagree evenly, that of the tool's nearest point. A piece that lies on the tool
/// has no side and is kept by neither mode. Setting the environment variable TEST_POLY_BOOLEAN_Kvr
/// turns the fallback off.
class VKM_EXPORT VKMCldTopSplitOper {
public:
  explicit VKMCldTopSplitOper(VKMGeoFactory* factory) : _factory(factory) {}

  /// Mode 0 keeps what lies in front of the tool's normals, outside a closed tool. Any other mode
  /// keeps what lies behind them.
  void SetEvaluationMode(int mode) { _mode = mode; }

  /// Forgets the previous result. S_OK without a result when nothing is kept, or when an open tool
  /// misses the mesh. E_FAIL when neither route can cut, when the tool cannot be oriented, and when
  /// the fallback would keep a piece whose cuts it moved off the tool by more than 1e-4 of the
  /// piece's area, as it does where the factory's resolution is coarse for the mesh.
  HRESULT Run(VKMCldPolygon* mesh, VKMCldPolygon* tool);

  /// A body of meshes, which is the caller's, or null.
  VKMCldBody* GetResult();

private:
  VKMCldBody* _result = nullptr;
  VKMGeoFactory* _factory;
  int _mode = 0;
};
