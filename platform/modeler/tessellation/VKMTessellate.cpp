/*
 * Copies the mesh of a body into single-precision data for each face, which the store then reads
 * through a point iterator. A run drops the data of the one before, so pointers that a store has
 * kept end there.
 */
#include "platform/modeler/tessellation/VKMTessellate.h"

#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/modeler/tessellation/internal/BodyMesher.h"
#include "platform/modeler/tessellation/internal/Strips.h"
#include "platform/topology/VKMFace.h"

namespace {

bool IsPlanar(const VKMFace& face) {
  const auto* analytic = face.GetSurface() ? face.GetSurface()->GetAnalyticSurface() : nullptr;
  return analytic && analytic->GetKind() == vkm::AnalyticSurface::Kind::Plane;
}

}  // namespace

VKMTessStore::~VKMTessStore() = default;

void VKMTessStore::StoreFace(const VKMFace*, bool, bool, short, const VKMTessPointIter*) {}

void VKMTessellate::Run(VKMTessStore* store) {
  _faces.clear();
  if (!_body) return;
  const vkm::BodyMesh mesh = vkm::MeshBody(*_body, _settings);
  for (const auto& face : mesh.faces) {
    auto& [data, sense] = _faces[face.face];
    sense = face.sense;
    // A face without triangles keeps no points either, and by that `GetFace` knows it.
    for (std::size_t i = 0; !face.triangles.empty() && i < face.points.size(); ++i) {
      const VKMMathPointf position(mesh.points[face.points[i]].position);
      data.xyz.insert(data.xyz.end(), {position.x, position.y, position.z});
      data.uv.insert(data.uv.end(), {float(face.uv[i].x), float(face.uv[i].y)});
    }
    vkm::GroupTriangles(face.triangles, data);
    // This looks the face up in `_faces`, so its data must be complete by now.
    GetFace(face.face, store);
  }
}

void VKMTessellate::GetFace(const VKMFace* face, VKMTessStore* store) const {
  if (!store) return;
  const auto found = _faces.find(face);
  // This also covers calls before the first run; the store still hears of the face, with an
  // unknown sense.
  if (found == _faces.end())
    return store->StoreFace(face, false, false, vkm::kUnknownOrientation, nullptr);
  const VKMTessPointIter points(&found->second.data);
  const bool hasTriangles = points.GetNbPoint() > 0;
  store->StoreFace(face, hasTriangles, IsPlanar(*face), found->second.sense,
                   hasTriangles ? &points : nullptr);
}
