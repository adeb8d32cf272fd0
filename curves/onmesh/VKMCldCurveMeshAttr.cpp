/*
 * Remembers which curve belongs to which key in two lists that run in parallel, so that a position
 * found in one is used in the other.
 */
#include "VKMCldCurveMeshAttr.h"

#include "curves/onmesh/CurveMeshBinder.h"

VKM_DEFINE_ATTRIBUTE(VKMCldCurveMeshAttr, VKMHWBAttribute);
VKM_DEFINE_BINDER(VKMCldCurveMeshAttrId);

// The type is known from the moment that the library is loaded.
[[maybe_unused]] static const HRESULT kType = VKMCldCurveMeshAttr::VKMHWBAttrIdSecureInit();

HRESULT VKMCldCurveMeshAttr::AddCurveAlgo(VKMCldCurveOnMesh* curve, VKMBaseUnknown* key) {
  if (!curve || !key) return E_FAIL;
  _curves.Append(curve);
  _keys.Append(key);
  return S_OK;
}

VKMCldCurveOnMesh* VKMCldCurveMeshAttr::GetCurveAlgo(VKMBaseUnknown* key) const {
  const int position = _keys.Locate(key);
  return position != 0 ? static_cast<VKMCldCurveOnMesh*>(_curves[position]) : nullptr;
}

HRESULT VKMCldCurveMeshAttr::RemoveCurveAlgo(VKMCldCurveOnMesh* curve, VKMBaseUnknown* key) {
  if (!curve || !key) return E_FAIL;
  // Position 0 means that the curve was not found. Otherwise the same position goes from both
  // lists, or later pairs would no longer match.
  if (const int position = _curves.RemoveValue(curve)) _keys.RemovePosition(position);
  return S_OK;
}
