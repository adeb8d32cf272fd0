#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// The vertices under a `TriangleStore`, numbered from 1: an array of its own for a polyhedral
/// mesh, positions in a shared point set for a cloud mesh.
///
/// Any number may be asked for. One that is removed or out of range answers false or the origin,
/// and a write there is ignored.
class VKM_EXPORT VertexSource {
public:
  virtual ~VertexSource() = default;

  /// Highest vertex number, removed vertices included.
  virtual int MaxVertexNumber() const = 0;
  /// Number of valid vertices, in constant time.
  virtual int ValidVertexCount() const = 0;
  virtual bool IsVertexValid(int vertex) const = 0;
  /// Valid and not hidden. The store caches nothing about activity, so changes need no notice.
  virtual bool IsVertexActive(int vertex) const { return IsVertexValid(vertex); }
  virtual VKMMathPoint VertexPosition(int vertex) const = 0;

  /// Answers the next vertex number.
  virtual int AppendVertex(const VKMMathPoint& position) = 0;
  /// Must call `TriangleStore::VertexMoved` on every store that sees the vertex.
  virtual void MoveVertex(int vertex, const VKMMathPoint& position) = 0;
  /// Leaves a hole. No triangle uses the vertex any more: see `TriangleStore::RemoveVertex`.
  virtual void EraseVertex(int vertex) = 0;
  /// The store has taken a copy of the positions. Until this call it needs no notice of moves.
  virtual void PositionsCached() {}
};

}  // namespace vkm
