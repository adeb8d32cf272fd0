#pragma once

#include "platform/base/VKMList.h"
#include "platform/model/VKMHWBAttribute.h"

class VKMBaseUnknown;
class VKMCldCurveOnMesh;

/// Files the curves drawn on a mesh under keys of the application's choice. It is transient, and
/// owns neither curves nor keys.
class VKM_EXPORT VKMCldCurveMeshAttr : public VKMHWBAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  /// Appends the pair, even when either is held already. E_FAIL for null.
  HRESULT AddCurveAlgo(VKMCldCurveOnMesh* curve, VKMBaseUnknown* key);
  /// The first curve filed under the key, or null.
  VKMCldCurveOnMesh* GetCurveAlgo(VKMBaseUnknown* key) const;
  /// Replaces the list by the curves, in the order of their filing.
  void GetCurveAlgos(VKMRawCollPV& curves) const { curves = _curves; }
  /// Takes out the first entry of the curve, if any, whatever its key. E_FAIL for null.
  HRESULT RemoveCurveAlgo(VKMCldCurveOnMesh* curve, VKMBaseUnknown* key);

private:
  VKMRawCollPV _curves;
  VKMRawCollPV _keys;  // in step with the curves
};
