/*
 * Builds a body that holds one scan for each polyline along which two meshes meet. A missing mesh
 * or meshes that do not meet give S_OK with no result, while E_FAIL tells of a missing factory or
 * a failed computation.
 */
#include "VKMCldSegmentsOper.h"

#include "platform/base/VKMError.h"
#include "platform/cloud/CloudModel.h"
#include "platform/model/ScopedGeometry.h"
#include "toolbox/cutting/IntersectionLines.h"

HRESULT VKMCldSegmentsOper::Run(VKMCldPolygon* first, VKMCldPolygon* second) {
  if (!_factory) return E_FAIL;
  _result = nullptr;
  const auto firstMesh = first ? first->GetPolyMesh() : nullptr;
  const auto secondMesh = second ? second->GetPolyMesh() : nullptr;
  if (!firstMesh || !secondMesh) return S_OK;
  try {
    const auto lines = vkm::IntersectionLines(*firstMesh, *secondMesh, _operation);
    if (!lines) return E_FAIL;
    if (lines->empty()) return S_OK;

    vkm::ScopedGeometry body(_factory, _factory->CreateCldBody(_factory->CreateCldSetOfPointsD()));
    if (!body) return E_FAIL;
    for (const VKMMathSetOfPoints& line : *lines) {
      VKMCldScan* scan = _factory->CreateCldScan(body.Get());
      scan->AddPoints(line.GetPoints());
      body->AddCell(scan);
    }
    // Set only once each line has been added, so an error thrown on the way leaves the result
    // null.
    _result = body.Keep();
    return S_OK;
  } catch (const VKMError&) {
    return E_FAIL;
  }
}

VKMCldBody* VKMCldSegmentsOper::GetResult() { return vkm::DiscardIfEmpty(_result); }
