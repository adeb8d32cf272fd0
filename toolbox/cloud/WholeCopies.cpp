// The services of `VKMCldTopServices` that copy a whole mesh or cloud body.

#include <algorithm>

#include "VKMCldPolygonServices.h"
#include "VKMCldSurveyPntAttr.h"
#include "VKMCldTopServices.h"
#include "VKMCloudSmartDuplicateOper.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/ScopedGeometry.h"

namespace {

bool IsClosedAndFacesInwards(VKMCldPolygon& part) {
  double area = 0.0;
  double volume = 0.0;
  int zoneCount = 0;
  int closedCount = 0;
  VKMCldPolygonServices::ComputePolygonAreaVolume(&part, area, volume, zoneCount, closedCount, 1);
  return closedCount == 1 && volume > 0;
}

}  // namespace

VKMCldPolygon* VKMCldTopServices::CopyMesh(VKMCldPolygon* mesh, VKMCldBody*& newBody) {
  newBody = nullptr;
  VKMGeoFactory* const factory = GetHWBContainer(mesh);
  if (!factory || mesh->IsGone()) return nullptr;
  VKMCldBody* const body = factory->CreateCldBody(
      IsSoPInDoublePrecision(mesh) ? factory->CreateCldSetOfPointsD() : nullptr);
  VKMCldPolygon* const copy = factory->CreateCldPolygon(body);

  vkm::ScopedGeometries parts(factory);
  for (VKMCldPolygon* part : mesh->CreateConnectedMeshes()) {
    parts.Add(part, VKMRemoval::Alone);
    if (IsClosedAndFacesInwards(*part)) part->ReverseAllTriangles();
    copy->AddArrays(part->GetArrays());
  }
  body->AddCell(copy);
  VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(copy, mesh);
  newBody = body;
  return copy;
}

VKMCldPolygon* VKMCldTopServices::CopyMesh(VKMCldBody* body, VKMCldBody*& newBody) {
  const auto meshes = body ? body->GetMeshes() : std::vector<VKMCldPolygon*>();
  return CopyMesh(meshes.size() == 1 ? meshes.front() : nullptr, newBody);
}

VKMCldBody* VKMCldTopServices::SmartFullDuplicateCldBody(VKMCldBody* body) {
  if (body) body->ResetStatuses();
  VKMCloudSmartDuplicateOper duplication(body, 0);
  duplication.SetType(VKMCloudSmartDuplicateOper::kCopyAllCells);
  duplication.Run();
  return duplication.GetResult();
}

bool VKMCldTopServices::IsSoPInDoublePrecision(VKMIHWBObject* object) {
  return object && std::ranges::any_of(object->GetLinkedObjects(), [](const VKMIHWBObject* used) {
           return used->IsATypeOf(VKMCldSetOfPointsD::kType);
         });
}
