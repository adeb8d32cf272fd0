#include "VKMCldTopSplitOper.h"

#include "VKMCldPolygonServices.h"
#include "VKMCldTopBooleanOper.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/boolean/VKMPolyBooleanOper.h"
#include "platform/meshops/trim/VKMPolyTrimOper.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "toolbox/cutting/IntersectionLines.h"

namespace {

constexpr const char* kNoFallbackSwitch = "TEST_POLY_BOOLEAN_Kvr";

VKMCldBody* Wrapped(VKMGeoFactory& factory, VKMCldPolygon* mesh) {
  VKMCldBody* body = mesh ? factory.CreateCldBody(mesh) : nullptr;
  if (body) body->AddCell(mesh);
  return body;
}

VKMCldBody* SplitByBoolean(VKMGeoFactory& factory, VKMCldPolygon* mesh, VKMCldPolygon* tool,
                           bool keepsBehind) {
  // The wrappers go alone, or they would keep both meshes alive after the caller removes them.
  const vkm::ScopedGeometry meshBody(&factory, Wrapped(factory, mesh), VKMRemoval::Alone);
  const vkm::ScopedGeometry toolBody(&factory, Wrapped(factory, tool), VKMRemoval::Alone);
  VKMCldTopBooleanOper oper;
  oper.DoNotAddSecondOperand(1);
  try {
    return oper.RunNew(meshBody.Get(), toolBody.Get(), 1, keepsBehind ? 1 : 0);
  } catch (const VKMError&) {
    return nullptr;
  }
}

HRESULT SplitByTrim(VKMGeoFactory& factory, const VKMCldPolygon& mesh, const VKMCldPolygon& tool,
                    int keptSide, VKMCldBody*& result) {
  const auto copy = vkm::MakePolyMesh(mesh.GetArrays());
  const auto toolMesh = tool.GetPolyMesh();
  if (!copy || !toolMesh) return E_FAIL;
  const auto lines = vkm::IntersectionLines(*copy, *toolMesh, VKMPolyBooleanOper::Intersection);
  if (!lines) return E_FAIL;
  if (lines->empty()) return S_OK;

  VKMPolyTrimOper trim(copy, &factory.GetTolerance());
  if (trim.AddTrimPoints(lines->data(), static_cast<int>(lines->size())) != 0) return E_FAIL;
  if (trim.Run() != 0) return E_FAIL;
  int count = 0;
  VKMIPolyMesh** pieces = nullptr;
  trim.GetComponents(count, pieces);

  vkm::ScopedGeometry body(&factory, factory.CreateCldBody());
  if (!body) return E_FAIL;
  for (int piece = 0; piece < count; ++piece) {
    if (trim.GetComponentSide(piece) != keptSide) continue;
    VKMCldPolygon* cell = VKMCldPolygonServices::CreatePolygonFromPolyMesh(
        VKMGeoFactoryProtected::GetFactoryProtectedInterface(&factory), pieces[piece], body.Get());
    if (!body->AddCell(cell)) return E_FAIL;
  }
  result = body.Keep();
  return S_OK;
}

}  // namespace

HRESULT VKMCldTopSplitOper::Run(VKMCldPolygon* mesh, VKMCldPolygon* tool) {
  if (!_factory) return E_FAIL;
  _result = SplitByBoolean(*_factory, mesh, tool, _mode != 0);
  if (_result) return S_OK;
  if (VKMGetEnv(kNoFallbackSwitch) || !mesh || !tool) return E_FAIL;
  try {
    return SplitByTrim(*_factory, *mesh, *tool, _mode != 0 ? 1 : 0, _result);
  } catch (const VKMError&) {
    return E_FAIL;
  }
}

VKMCldBody* VKMCldTopSplitOper::GetResult() { return vkm::DiscardIfEmpty(_result); }
