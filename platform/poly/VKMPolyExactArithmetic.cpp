#include "platform/poly/VKMPolyExactArithmetic.h"

#include <algorithm>

HRESULT VKMPolyNormalizeUtils::NormalizeBoundingBox(
    const VKMMathBox& box, std::unique_ptr<VKMPolyExactArithmetic>& exact) {
  const VKMMathVector reach = ComponentMax(-box.GetLow().AsVector(), box.GetHigh().AsVector());
  exact = std::make_unique<VKMPolyExactArithmetic>();
  exact->SetMaxCoord(std::max({reach.x, reach.y, reach.z}));
  return S_OK;
}

HRESULT VKMPolyNormalizeUtils::NormalizePoints(std::span<const VKMMathPoint2D> points,
                                               VKMMathBox& box,
                                               std::unique_ptr<VKMPolyExactArithmetic>& exact) {
  box = VKMMathBox();
  for (const VKMMathPoint2D& point : points) box.AddInside(VKMMathPoint(point.x, point.y, 0.0));
  return NormalizeBoundingBox(box, exact);
}

HRESULT VKMPolyMeshNormalizeUtils::NormalizeOperands(
    const VKMIPolyMesh& first, const VKMIPolyMesh& second, VKMMathBox& box,
    std::unique_ptr<VKMPolyExactArithmetic>& exact) {
  box = first.GetBoundingBox();
  box.AddInside(second.GetBoundingBox());
  return VKMPolyNormalizeUtils::NormalizeBoundingBox(box, exact);
}
