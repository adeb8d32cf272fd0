// Merges the meshes of a body on the points that they share.

#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace {

/// The vertex of `merged` that lists a point number, added if there is none.
int VertexFor(VKMCldPolygon& merged, int number) {
  // Position 0 means that the number is not listed yet; real positions start at 1.
  const int vertex = merged.GetPositionByNumber(number);
  return vertex != 0 ? vertex : merged.AddPointByNumber(number);
}

// Meshes join wherever they list the same point number, because `VertexFor` then returns the
// vertex that an earlier mesh added. Only points and triangles are carried over.
void AppendBare(VKMCldPolygon& merged, const VKMCldPolygon& source) {
  VKMCldMeshArrays arrays = source.GetArrays();
  std::vector<int> vertices;
  // `vertices` runs parallel to `pointNumbers`, which the triangles index from zero.
  for (const int number : arrays.pointNumbers) vertices.push_back(VertexFor(merged, number));
  for (const auto& [a, b, c] : arrays.triangles) {
    merged.AddTriangle(vertices[a], vertices[b], vertices[c]);
  }
}

void AppendWithData(VKMCldPolygon& merged, const VKMCldPolygon& source) {
  for (const int triangle : source.GetValidTriangles()) {
    vkm::TriangleCorners corners = source.GetCorners(triangle);
    for (int& corner : corners) {
      // The count is taken before the lookup, so a position above it marks a vertex added just
      // now. Only then is data copied, so the first mesh to bring a point decides its data.
      const int lastKnown = merged.GetPointCount();
      const int vertex = VertexFor(merged, source.GetPointNumberAt(corner));
      if (vertex > lastKnown) {
        merged.CopyDataAt(vertex, source, corner);
        if (!source.IsTriangleActive(triangle)) merged.SetActiveAt(vertex, false);
      }
      corner = vertex;
    }
    merged.AddTriangle(corners);
  }
}

}  // namespace

bool VKMCldPolygonServices::MergeAllMeshesInOne(VKMCldBody* body) {
  VKMGeoFactory* const factory = body ? body->GetFactory() : nullptr;
  if (!factory) return false;
  const std::vector<VKMCldPolygon*> meshes = body->GetMeshes();
  if (meshes.size() < 2) return true;

  VKMCldPolygon* const merged = factory->CreateCldPolygon(body);
  if (!merged) return false;
  // The list is a copy, so removing cells does not disturb the loop. Each mesh must be appended
  // before the factory removes it.
  for (VKMCldPolygon* mesh : meshes) {
    AppendBare(*merged, *mesh);
    body->RemoveCell(mesh);
    factory->Remove(mesh);
  }
  return body->AddCell(merged);
}

int VKMCldPolygonServices::MergeAllMeshesInOne(VKMCldBody* body, VKMCldBody*& merged) {
  VKMGeoFactory* const factory = body ? body->GetFactory() : nullptr;
  if (!factory) return 0;
  const std::vector<VKMCldPolygon*> meshes = body->GetMeshes();
  // Success here leaves `merged` as the caller passed it, since nothing new is made.
  if (meshes.size() < 2) return 1;

  VKMCldBody* const result = factory->CreateCldBody(body);
  if (!result) return 0;
  VKMCldPolygon* const whole = factory->CreateCldPolygon(result);
  for (const VKMCldPolygon* mesh : meshes) AppendWithData(*whole, *mesh);
  result->AddCell(whole);
  merged = result;
  return 1;
}
