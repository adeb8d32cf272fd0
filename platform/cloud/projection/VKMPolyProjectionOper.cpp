/*
 * Wraps the mesh of each surface in a handle with oriented normals and passes the handles to the
 * engine, which keeps plain pointers to them while `_handles` owns them.
 */
#include "platform/cloud/projection/VKMPolyProjectionOper.h"

#include <utility>

#include "platform/cloud/projection/PolyMeshHandle.h"

std::unique_ptr<VKMPolyProjectionOper> VKMPolyProjectionOper::NewOperator() {
  return std::make_unique<VKMPolyProjectionOper>();
}

bool VKMPolyProjectionOper::LoadTargets(const VKMListPtrVKMIPolySurface& surfaces) {
  // The earlier handles outlive the load, since theirs may be the last reference on a new target.
  const auto earlier = std::exchange(_handles, {});
  // Makes the engine let go of the earlier handles, even if building the new ones throws.
  _engine.LoadTargets({});
  std::vector<VKMCloudProjection::T_Mesh*> targets;
  for (VKMIPolySurface* const surface : surfaces) {
    VKMIPolyMesh* const mesh = surface ? surface->GetMesh() : nullptr;
    if (!mesh) continue;
    // The plain pointer survives the growth of `_handles`, which moves only the owning pointers.
    targets.push_back(
        _handles.emplace_back(std::make_unique<vkm::OrientedPolyMeshHandle>(*mesh)).get());
  }
  return _engine.LoadTargets(targets);
}

void VKMPolyProjectionOper::GetInfos(int& corner, int& triangle, int& kind) const {
  VKMCloudProjection::T_Mesh* target = nullptr;
  _engine.GetInfos(corner, triangle, target, kind);
}
