#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMGeoFactory;

/// The lines along which two meshes cut each other, as scans.
///
/// The meshes may be open, non-manifold or cross themselves. A line ends at a border and where it
/// branches; a closed one repeats its first point. Overlapping faces give no line of their own.
class VKM_EXPORT VKMCldSegmentsOper {
public:
  /// Results are created in `factory`.
  explicit VKMCldSegmentsOper(VKMGeoFactory* factory) : _factory(factory) {}

  /// Passed on to the platform, whose lines are the same for every code.
  void SetBooleanOperation(int code) { _operation = code; }

  /// Forgets the previous result, which stays in the factory. A null mesh counts as empty, and
  /// meshes that do not meet give S_OK. E_FAIL without a factory or for a mesh that is not finite.
  HRESULT Run(VKMCldPolygon* first, VKMCldPolygon* second);

  /// A body of scans in doubles, which is the caller's; null when there is no line.
  VKMCldBody* GetResult();

private:
  int _operation = 2;
  VKMCldBody* _result = nullptr;
  VKMGeoFactory* _factory;
};
