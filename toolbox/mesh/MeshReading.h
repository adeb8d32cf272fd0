#pragma once

#include "platform/poly/MeshElements.h"

class VKMCldPolygon;

namespace vkm {

class TriangleStore;

/// The corners of a mesh's triangles in the order that the mesh reads them, for code that copies
/// many of them. A mesh that knows its reading is asked for it; within an edit it reads by the
/// flags that it held when the edit began. Otherwise, where no two triangles run along a side in
/// the same direction, the mesh reads each triangle as stored, which a pass over the corners shows
/// without the mesh deriving its reading over its whole adjacency; elsewhere the mesh is asked. The
/// mesh is not to change while this is in use.
class MeshReading {
public:
  explicit MeshReading(const VKMCldPolygon& mesh);

  /// Of a valid triangle.
  TriangleCorners OrientedCorners(int triangle) const;

private:
  const TriangleStore& _store;
  bool _isReadAsStored;
};

}  // namespace vkm
