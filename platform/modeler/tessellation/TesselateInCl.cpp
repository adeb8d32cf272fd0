/*
 * Meshes a body, joins its faces into one indexed mesh and appends that to the caller's polygon.
 * Records that lead back to the topology are hung on afterwards, if asked for. They find their
 * triangles and vertices by number alone, so the joining and both record passes must walk the
 * faces in the same order.
 */
#include "platform/modeler/tessellation/TesselateInCl.h"

#include <algorithm>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/modeler/tessellation/internal/BodyMesher.h"

namespace {

using Record = VKMTessCldTessVertexInfo;

/// The faces as one mesh. `indexOf` receives the index in it of each point of the body, or -1.
vkm::IndexedMesh JoinFaces(const vkm::BodyMesh& source, std::vector<int>& indexOf) {
  vkm::IndexedMesh joined;
  indexOf.assign(source.points.size(), -1);
  for (const auto& face : source.faces) {
    for (const int point : face.points) {
      // A point that an earlier face has placed keeps its index, which is what welds the faces
      // along shared points.
      if (indexOf[point] >= 0) continue;
      indexOf[point] = static_cast<int>(joined.points.size());
      joined.points.push_back(source.points[point].position);
    }
    for (auto corners : face.triangles) {
      // Corners count within the face's own point list: corner 2 with face.points[2] = 7 and
      // indexOf[7] = 4 becomes 4.
      for (int& corner : corners) corner = indexOf[face.points[corner]];
      // Swapping two corners turns the winding, (0, 1, 2) into (0, 2, 1), for a face used against
      // its normal.
      if (face.sense < 0) std::swap(corners[1], corners[2]);
      joined.triangles.push_back(corners);
    }
  }
  return joined;
}

void HangTriangleRecords(const vkm::BodyMesh& source, int firstTriangle, VKMCldPolygon& mesh) {
  int triangle = firstTriangle;
  for (const auto& face : source.faces) {
    for (std::size_t i = 0; i < face.triangles.size(); ++i)
      mesh.SetTriangleRecord(triangle++, new Record(face.face));
  }
}

void HangVertexRecords(const vkm::BodyMesh& source, const std::vector<int>& indexOf,
                       int firstVertex, VKMCldPolygon& mesh) {
  // The last record of each point's chain, so that appending needs no walk; null until the mesh
  // has been given the chain's head.
  std::vector<Record*> tails(source.points.size());
  const auto append = [&](int point, Record* record) {
    if (tails[point])
      tails[point]->SetNextRecord(record);
    else
      mesh.SetRecordAt(firstVertex + indexOf[point], record);
    tails[point] = record;
  };
  for (const auto& face : source.faces) {
    for (std::size_t i = 0; i < face.points.size(); ++i)
      append(face.points[i], new Record(face.face, face.uv[i].x, face.uv[i].y));
  }
  // This runs after all faces, so that an edge or vertex record ends the chain.
  for (int point = 0; point < std::ssize(source.points); ++point) {
    // A point on no face is not in the joined mesh, and its -1 would address the vertex before the
    // first new one.
    if (indexOf[point] < 0) continue;
    const auto& origin = source.points[point];
    if (origin.edge) append(point, new Record(origin.edge, origin.param));
    if (origin.vertex) append(point, new Record(origin.vertex));
  }
}

}  // namespace

VKMTessCldTessVertexInfo::~VKMTessCldTessVertexInfo() = default;

VKMTessDiagnostic TesselateInCl(const VKMBody* body, const VKMTessSettings& settings,
                                VKMCldPolygon* mesh, bool triangleRecords, bool vertexRecords, int,
                                const VKMSoftwareConfiguration*, const char*) {
  if (!body || !mesh) return VKMTessFailed;
  vkm::BodyMesh source;
  try {
    source = vkm::MeshBody(*body, settings);
  } catch (const VKMError&) {
    return VKMTessFailed;
  }
  // One face without triangles fails the whole body, before the caller's mesh is touched.
  if (std::ranges::any_of(source.faces, [](const auto& face) { return face.triangles.empty(); }))
    return VKMTessFailed;
  // A vertex moved to a point that is not finite leaves the faces' grids finite but not the mesh.
  if (!std::ranges::all_of(source.points,
                           [](const auto& point) { return point.position.IsFinite(); }))
    return VKMTessFailed;

  // Both numbers must be taken before the arrays are added, since that changes the counts. With 10
  // points present, the first new one is 11.
  const int firstVertex = mesh->GetPointCount() + 1;
  const int firstTriangle = mesh->GetTriangleCount() + 1;
  std::vector<int> indexOf;
  if (!mesh->AddArrays(JoinFaces(source, indexOf))) return VKMTessFailed;
  if (triangleRecords) HangTriangleRecords(source, firstTriangle, *mesh);
  if (vertexRecords) HangVertexRecords(source, indexOf, firstVertex, *mesh);
  return VKMTessOK;
}
