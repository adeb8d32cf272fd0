// The services of `VKMCldTopServices` that copy a whole mesh or cloud body.

#include <algorithm>

#include "VKMCldPolygonServices.h"
#include "VKMCldSurveyPntAttr.h"
#include "VKMCldTopServices.h"
#include "VKMCloudSmartDuplicateOper.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/ScopedGeometry.h"
#include "toolbox/mesh/MassProperties.h"
#include "toolbox/mesh/MeshPieces.h"

// On failure both the return value and `newBody` are null. The new point set is created in double
// precision when the source uses one, so that coordinates lose no digits. Closed parts that face
// inwards are turned in the copy.
VKMCldPolygon* VKMCldTopServices::CopyMesh(VKMCldPolygon* mesh, VKMCldBody*& newBody) {
  newBody = nullptr;
  VKMGeoFactory* const factory = GetHWBContainer(mesh);
  if (!factory || mesh->IsGone()) return nullptr;
  VKMCldBody* const body = factory->CreateCldBody(
      IsSoPInDoublePrecision(mesh) ? factory->CreateCldSetOfPointsD() : nullptr);
  VKMCldPolygon* const copy = factory->CreateCldPolygon(body);

  const vkm::MeshPieces pieces = vkm::PiecesOf(*mesh);
  if (pieces.isWholeMesh) {
    copy->AddArrays(mesh->GetArrays());
    if (vkm::IsClosedAndFacesInwards(*mesh)) copy->ReverseAllTriangles();
  } else {
    // The sub-meshes only lend their arrays to the copy; `parts` owns them until the block ends.
    vkm::ScopedGeometries parts(factory);
    for (const std::vector<int>& piece : pieces.pieces) {
      VKMCldPolygon* const part = mesh->CreateSubMesh(piece);
      if (!part) continue;
      parts.Add(part, VKMRemoval::Alone);
      // Decided piece by piece, since one closed shell may face inwards while another faces
      // outwards.
      if (vkm::IsClosedAndFacesInwards(*part)) part->ReverseAllTriangles();
      copy->AddArrays(part->GetArrays());
    }
  }
  body->AddCell(copy);
  VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(copy, mesh);
  newBody = body;
  return copy;
}

VKMCldPolygon* VKMCldTopServices::CopyMesh(VKMCldBody* body, VKMCldBody*& newBody) {
  // A body with no mesh or with several passes null on, so no mesh is picked arbitrarily.
  const auto meshes = body ? body->GetMeshes() : std::vector<VKMCldPolygon*>();
  return CopyMesh(meshes.size() == 1 ? meshes.front() : nullptr, newBody);
}

VKMCldBody* VKMCldTopServices::SmartFullDuplicateCldBody(VKMCldBody* body) {
  // The reset lets the criterium 0 below select the points whatever their earlier statuses, which
  // the source loses.
  if (body) body->ResetStatuses();
  VKMCloudSmartDuplicateOper duplication(body, 0);
  // Sharing would put the source's own cells into the duplicate.
  duplication.SetType(VKMCloudSmartDuplicateOper::kCopyAllCells);
  duplication.Run();
  return duplication.GetResult();
}

bool VKMCldTopServices::IsSoPInDoublePrecision(VKMIHWBObject* object) {
  // Only directly linked objects are looked at, and a null object gives false.
  return object && std::ranges::any_of(object->GetLinkedObjects(), [](const VKMIHWBObject* used) {
           return used->IsATypeOf(VKMCldSetOfPointsD::kType);
         });
}
