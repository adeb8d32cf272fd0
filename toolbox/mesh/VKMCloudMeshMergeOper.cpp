#include "VKMCloudMeshMergeOper.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "VKMCldTopServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/ScopedGeometry.h"
#include "toolbox/mesh/VertexMerger.h"

namespace {

std::vector<VKMCldPolygon*> MeshesOf(const VKMGeometry* geometry) {
  const auto* body = dynamic_cast<const VKMCldBody*>(geometry);
  return body ? body->GetMeshes() : std::vector<VKMCldPolygon*>();
}

}  // namespace

VKMCloudMeshMergeOper::~VKMCloudMeshMergeOper() = default;

VKMCldBody* VKMCloudMeshMergeOper::GetMainBody() const {
  VKMGeometry* mainBody = nullptr;
  int mostTriangles = 0;
  for (VKMGeometry* body : _bodies) {
    int triangles = 0;
    for (const VKMCldPolygon* mesh : MeshesOf(body)) triangles += mesh->GetTriangleCount();
    if (triangles > mostTriangles) {
      mainBody = body;
      mostTriangles = triangles;
    }
  }
  return static_cast<VKMCldBody*>(mainBody);
}

void VKMCloudMeshMergeOper::Run() {
  _result = nullptr;
  VKMCldBody* const mainBody = GetMainBody();
  VKMGeoFactoryProtected* const factory = VKMCldTopServices::GetHWBContainer(mainBody);
  if (!factory) return;
  vkm::ScopedGeometry body(factory, factory->CreateCldBody(mainBody));
  if (!body) return;
  vkm::ScopedGeometry merged(factory, factory->CreateCldPolygon(body.Get()));

  std::vector<const VKMCldPolygon*> meshes;
  std::int64_t triangleCount = 0;
  std::int64_t pointCount = 0;
  for (const VKMGeometry* input : _bodies) {
    for (const VKMCldPolygon* mesh : MeshesOf(input)) {
      meshes.push_back(mesh);
      triangleCount += mesh->GetValidTriangleCount();
      pointCount += mesh->GetPointCount();
    }
  }
  // Meshes number triangles and points with an int: a sum past that is cut to the largest int.
  constexpr std::int64_t kMostNumbers = std::numeric_limits<int>::max();
  merged->GetPolyMesh()->Store().Reserve(static_cast<int>(std::min(triangleCount, kMostNumbers)));
  // A closed mesh has about half as many vertices as triangles, an open one more: as many as its
  // points, at most, which saves rehashing the table once it is full.
  const std::int64_t mostVertices = std::min(pointCount, 3 * triangleCount);
  vkm::VertexMerger merger(
      static_cast<int>(std::min(std::max(triangleCount / 2 + 1, mostVertices), kMostNumbers)));
  for (const VKMCldPolygon* mesh : meshes) merger.AppendTriangles(*merged, *mesh);
  if (merged->GetTriangleCount() == 0) return;

  body->AddCell(merged.Keep());
  _result = body.Keep();
}
