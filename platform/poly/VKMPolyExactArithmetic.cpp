/*
 * Sizes an arithmetic context from the bounding box of one or two meshes.
 */
#include "platform/poly/VKMPolyExactArithmetic.h"

#include <algorithm>

HRESULT VKMPolyNormalizeUtils::NormalizeBoundingBox(
    const VKMMathBox& box, std::unique_ptr<VKMPolyExactArithmetic>& exact) {
  // On each axis the largest absolute coordinate is -low or high: for x from -5 to 3 it is max(5,
  // 3) = 5.
  const VKMMathVector reach = ComponentMax(-box.GetLow().AsVector(), box.GetHigh().AsVector());
  exact = std::make_unique<VKMPolyExactArithmetic>();
  exact->SetMaxCoord(std::max({reach.x, reach.y, reach.z}));
  return S_OK;
}

HRESULT VKMPolyMeshNormalizeUtils::NormalizeOperands(
    const VKMIPolyMesh& first, const VKMIPolyMesh& second, VKMMathBox& box,
    std::unique_ptr<VKMPolyExactArithmetic>& exact) {
  box = first.GetBoundingBox();
  box.AddInside(second.GetBoundingBox());
  return VKMPolyNormalizeUtils::NormalizeBoundingBox(box, exact);
}
