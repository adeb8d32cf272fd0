#pragma once

#include "platform/cloud/VKMCldPolygon.h"

namespace vkm {

/// The triangles of a mesh that a call with an `onlyActive` argument looks at.
class UsableTriangles {
public:
  UsableTriangles(const VKMCldPolygon& mesh, bool onlyActive)
      : _store(mesh.GetTriangleStore()),
        // Testing the three corners is slow, and needless while every point is active.
        _testsCorners(onlyActive && mesh.GetActivePointCount() < mesh.GetValidPointCount()) {}

  TriangleStore::Scope Scope() const {
    return _testsCorners ? TriangleStore::Scope::Active : TriangleStore::Scope::Valid;
  }

  /// False for 0, which stands for no triangle.
  bool Contains(int triangle) const {
    return _testsCorners ? _store.IsActive(triangle) : _store.IsValid(triangle);
  }

  /// In rising order.
  template <class Visit>
  void ForEach(const Visit& visit) const {
    for (int triangle = 1; triangle <= _store.MaxTriangleNumber(); ++triangle) {
      if (Contains(triangle)) visit(triangle);
    }
  }

private:
  const TriangleStore& _store;
  bool _testsCorners;
};

}  // namespace vkm
