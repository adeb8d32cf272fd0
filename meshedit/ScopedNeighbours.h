#pragma once

#include "platform/cloud/VKMCldPolygon.h"

namespace vkm {

/// Has a mesh load its neighbours for a while, unless it had them already.
class ScopedNeighbours {
public:
  explicit ScopedNeighbours(VKMCldPolygon& mesh)
      : _mesh(mesh), _wasLoaded(mesh.IsLoaded(VKMCldData::Neighbours)) {
    _mesh.Load(VKMCldData::Neighbours);
  }
  ~ScopedNeighbours() {
    if (!_wasLoaded) _mesh.Unload(VKMCldData::Neighbours);
  }
  ScopedNeighbours(const ScopedNeighbours&) = delete;
  ScopedNeighbours& operator=(const ScopedNeighbours&) = delete;

private:
  VKMCldPolygon& _mesh;
  bool _wasLoaded;
};

}  // namespace vkm
