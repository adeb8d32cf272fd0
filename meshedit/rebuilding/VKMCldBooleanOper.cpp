/*
 * Runs a boolean operation on the meshes of two polygons, after a normalizing step that yields the
 * bounding box and exact arithmetic the operation needs.
 */
#include "VKMCldBooleanOper.h"

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/boolean/VKMPolyBooleanOper.h"
#include "platform/poly/VKMPolyExactArithmetic.h"

VKMCldBooleanOper::VKMCldBooleanOper(VKMCldPolygon* first, VKMCldPolygon* second)
    : _first(first ? first->GetPolyMesh() : nullptr),
      _second(second ? second->GetPolyMesh() : nullptr) {}

HRESULT VKMCldBooleanOper::Run() {
  if (!_first || !_second) return E_FAIL;
  try {
    VKMMathBox box;
    // Declared ahead of the operation that refers to it, so it is destroyed after it.
    std::unique_ptr<VKMPolyExactArithmetic> exact;
    const HRESULT status =
        VKMPolyMeshNormalizeUtils::NormalizeOperands(*_first, *_second, box, exact);
    if (FAILED(status)) return status;
    // A successful status alone is not enough, as the pointer is dereferenced next.
    if (!exact) return E_FAIL;

    VKMPolyBooleanOper boolean(*exact);
    boolean.SetBoundingBox(box);
    boolean.SetFirstOperand(*_first);
    boolean.SetSecondOperand(*_second);
    boolean.SetBooleanOperation(_operation);
    return boolean.Run();
  } catch (const VKMError&) {
    return E_FAIL;
  }
}
