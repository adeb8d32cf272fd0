// VKMCldMeshSegmentOper: making segments.

#include "VKMCldMeshSegmentOper.h"
#include "VKMCldSegmentAttr.h"
#include "fitting/segmentation/SegmentForms.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldSubPolygon.h"
#include "platform/meshops/regions/VKMPolyBuildPartitionOfMesh.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"

namespace {

// Answers null for an empty list before asking the factory, so the body gets no segment without
// triangles. The triangles are numbered in the parent mesh, and are added before the segment joins
// the body.
VKMCldSubPolygon* AddSegment(VKMCldBody& body, VKMCldPolygon& mesh,
                             std::span<const int> triangles) {
  VKMCldSubPolygon* segment =
      triangles.empty() ? nullptr : body.GetFactory()->CreateCldSubPolygon(&mesh);
  if (!segment) return nullptr;
  segment->AddParentTriangles(triangles);
  body.AddCell(segment);
  return segment;
}

}  // namespace

VKMCldBody* VKMCldMeshSegmentOper::RunPartitionOper(VKMGeoFactory* factory, VKMTopData* data,
                                                    VKMCldPolygon* mesh) {
  if (!factory || !data || !mesh) return nullptr;
  VKMRawCollint selection;
  // Points are missing from the active set, so the work is limited to the active triangles. With
  // none of them left it must stop here: an empty selection means the whole mesh further down.
  if (mesh->GetActivePointCount() != mesh->GetPointCount()) {
    selection = VKMRawCollint(mesh->GetActiveTriangles());
    if (selection.IsEmpty()) return nullptr;
  }

  VKMPolyBuildPartitionOfMesh partitioner(mesh->GetPolyMesh(), data->GetSoftwareConfiguration());
  // These start as null because an exception can leave them unset, and the test after the catch
  // tells success from failure by them. If the error comes after both were handed out, the
  // segments are still made.
  VKMPolyIntegerSetPartition* partition = nullptr;
  VKMPolySegmentLayer* layer = nullptr;
  VKMRawCollint slivers;
  try {
    selection.IsEmpty() ? partitioner.Run() : partitioner.RunOnSelectedTriangles(selection);
    partitioner.GetResult(partition, layer);
    partitioner.GetSmallAngleTriangles(slivers);
  } catch (const VKMError&) {
    // What the operator has handed out decides.
  }
  VKMCldBody* body = partition && layer ? factory->CreateCldBody(mesh) : nullptr;
  if (!body) return nullptr;

  // Subsets are numbered from 1, and the same number finds the form in the layer. An empty subset
  // is passed over without shifting the others: if subset 2 is empty, subset 3 still gets form 3.
  for (int subset = 1; subset <= partition->GetNbSubSets(); ++subset) {
    if (VKMCldSubPolygon* segment = AddSegment(*body, *mesh, partition->GetSubSet(subset))) {
      vkm::TagSegment(*factory, *segment, layer->GetForm(subset));
    }
  }
  // The triangles with small angles were set aside by the partitioner; they become one last
  // segment of type 0, with neither form nor face.
  VKMCldSubPolygon* rest = AddSegment(*body, *mesh, slivers.AsVector());
  if (VKMCldSegmentAttr* attribute = VKMCldSegmentAttr::GetSegmentAttr(rest, 1)) {
    attribute->SetType(vkm::kNoFormSegment);
  }
  return body;
}

void VKMCldMeshSegmentOper::InitPolygonAttr(VKMGeoFactory* factory, VKMTopData* data,
                                            VKMCldPolygon* mesh, const VKMPolyGeometricForm& form) {
  if (factory && data && mesh) vkm::TagSegment(*factory, *mesh, form);
}

// Builds from the geometry already stored and does not link the result to the attribute, so the
// cell stays unchanged. A cell without an attribute gives null.
VKMBody* VKMCldMeshSegmentOper::BuildCanonicBody(VKMCldUniCell* cell, VKMGeoFactory* factory,
                                                 VKMTopData* data, unsigned char boundsAngle) {
  const VKMCldSegmentAttr* attribute = VKMCldSegmentAttr::GetSegmentAttr(cell, 0);
  if (!attribute || !factory || !data) return nullptr;
  return vkm::BuildFormFace(*factory, *cell, vkm::ReadForm(attribute), boundsAngle != 0);
}

// The copy gets the same parent, the content and the attribute before it enters the body, and the
// original leaves last. If the copy cannot be created, the body stays as it was.
VKMCldSubPolygon* VKMCldMeshSegmentOper::DuplicateAndReplaceSubPolygon(VKMCldSubPolygon* segment,
                                                                       VKMCldBody* body) {
  if (!segment || !body || !body->GetFactory()) return nullptr;
  VKMCldSubPolygon* copy = body->GetFactory()->CreateCldSubPolygon(segment->GetParent());
  if (!copy) return nullptr;
  copy->CopyFrom(*segment);
  VKMCldSegmentAttr::DuplicateSegmentAttr(segment, copy);
  body->AddCell(copy);
  body->RemoveCell(segment);
  return copy;
}
